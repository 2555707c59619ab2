/*
 * Carries datagrams between threads through in-memory queues instead of real sockets. Bind
 * registers an endpoint with the shared network; Send passes a datagram to Deliver, which logs it,
 * runs the filter and queues a copy at each matching endpoint, where Receive waits for it. Sockets
 * own their endpoints and the network keeps weak references, while sockets and transports keep the
 * network alive. Where both locks are held, the network's is taken before the endpoint's.
 */
#include "platform/MemoryUdp.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace PLATFORM
{
// The mutex guards queue, woken and inHand. The address, port and reuse flag are set before
// Register and not changed afterwards, so they are read without it.
struct CMemoryNetwork::SEndpoint
{
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    bool reuse = false;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<SDatagram> queue;
    bool woken = false;
    // The last datagram taken is still being handled: its reader has not
    // asked for the next one yet.
    bool inHand = false;
};

class CMemorySocket final : public IUdpSocket
{
public:
    CMemorySocket(std::shared_ptr<CMemoryNetwork> net, std::shared_ptr<CMemoryNetwork::SEndpoint> ep)
        : mNet(std::move(net)), mEndpoint(std::move(ep))
    {
    }
    ~CMemorySocket() override { mNet->Unregister(mEndpoint.get()); }

    TReceiveResult Receive(void* buffer, size_t capacity, size_t& size, SNetAddress& from, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(mEndpoint->mutex);
        // Coming back for more tells AllHandled that the previous datagram is done with. It is
        // cleared before the wait, or an idle reader would count as busy.
        mEndpoint->inHand = false;
        auto ready = [&] { return mEndpoint->woken || !mEndpoint->queue.empty(); };
        if (timeoutMs < 0)
            mEndpoint->ready.wait(lock, ready);
        else
            mEndpoint->ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        // A wake wins over queued datagrams, which stay for the next call. One Receive uses up the
        // flag, so several wakes before it count as one.
        if (mEndpoint->woken)
        {
            mEndpoint->woken = false;
            return TReceiveResult::Nothing;
        }
        if (mEndpoint->queue.empty())
            return TReceiveResult::Nothing;
        CMemoryNetwork::SDatagram d = std::move(mEndpoint->queue.front());
        mEndpoint->queue.pop_front();
        mEndpoint->inHand = true;
        // What does not fit is lost: a 10-byte datagram read with capacity 4 gives size 4, and the
        // other 6 bytes are gone. An empty datagram still counts as received, with size 0.
        size = std::min(capacity, d.bytes.size());
        if (size)
            std::memcpy(buffer, d.bytes.data(), size);
        from = d.from;
        return TReceiveResult::Datagram;
    }

    void Wake() override
    {
        std::lock_guard<std::mutex> lock(mEndpoint->mutex);
        // The flag outlasts the notification, so a Wake that comes before Receive starts waiting
        // is not lost.
        mEndpoint->woken = true;
        mEndpoint->ready.notify_all();
    }

    const std::string& Error() const override { return mError; }

private:
    std::shared_ptr<CMemoryNetwork> mNet;
    std::shared_ptr<CMemoryNetwork::SEndpoint> mEndpoint;
    std::string mError;
};

class CMemoryTransport final : public IUdpTransport
{
public:
    CMemoryTransport(std::shared_ptr<CMemoryNetwork> net, std::uint32_t ip, std::uint16_t sourcePort)
        : mNet(std::move(net)), mIp(ip), mSourcePort(sourcePort)
    {
    }

    std::unique_ptr<IUdpSocket> Bind(std::uint32_t ip, std::uint16_t port, bool reuse, std::string& error) override
    {
        if (ip != AnyAddress && ip != mIp)
        {
            error = "bind: Cannot assign requested address";
            return nullptr;
        }
        auto ep = std::make_shared<CMemoryNetwork::SEndpoint>();
        // AnyAddress is stored as the machine's own address, so Register and Deliver only compare
        // concrete ones.
        ep->ip = mIp;
        ep->port = port;
        ep->reuse = reuse;
        if (!mNet->Register(ep, error))
            return nullptr;
        return std::make_unique<CMemorySocket>(mNet, ep);
    }

    bool Send(const void* data, size_t size, const SNetAddress& to, bool broadcast, std::string& error) override
    {
        if (to.ip == BroadcastAddress && !broadcast)
        {
            error = "broadcast address without broadcast";
            return false;
        }
        CMemoryNetwork::SDatagram d;
        d.from = {mIp, mSourcePort};
        d.to = to;
        d.bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        // The result is not passed on: a datagram that is filtered out or finds no listener still
        // counts as sent.
        mNet->Deliver(std::move(d), to.ip == BroadcastAddress);
        return true;
    }

private:
    std::shared_ptr<CMemoryNetwork> mNet;
    std::uint32_t mIp;
    std::uint16_t mSourcePort;
};

std::shared_ptr<CMemoryNetwork> CMemoryNetwork::Create()
{
    // The constructor is private, which rules out make_shared; CreateTransport needs shared
    // ownership for shared_from_this.
    return std::shared_ptr<CMemoryNetwork>(new CMemoryNetwork());
}

std::unique_ptr<IUdpTransport> CMemoryNetwork::CreateTransport(std::uint32_t ip)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return std::make_unique<CMemoryTransport>(shared_from_this(), ip, mNextSourcePort++);
}

void CMemoryNetwork::SetFilter(TFilter filter)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFilter = std::move(filter);
}

std::vector<CMemoryNetwork::SDatagram> CMemoryNetwork::Sent() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSent;
}

void CMemoryNetwork::ClearSent()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSent.clear();
}

bool CMemoryNetwork::AllHandled(const std::uint32_t* ip) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& weak : mEndpoints)
    {
        auto ep = weak.lock();
        if (!ep || (ip && ep->ip != *ip))
            continue;
        std::lock_guard<std::mutex> endpointLock(ep->mutex);
        // An empty queue is not enough, since the last datagram taken may still be in use by its
        // reader.
        if (!ep->queue.empty() || ep->inHand)
            return false;
    }
    return true;
}

bool CMemoryNetwork::Settled() const
{
    return AllHandled(nullptr);
}

bool CMemoryNetwork::WaitUntilHandled(std::uint32_t ip, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The state is tested before the deadline, so a limit of 0 still gets one check.
    while (!AllHandled(&ip))
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool CMemoryNetwork::Register(const std::shared_ptr<SEndpoint>& endpoint, std::string& error)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& weak : mEndpoints)
    {
        auto other = weak.lock();
        // Sharing an address and port needs reuse on both sides; one socket without it makes the
        // later bind fail.
        if (other && other->ip == endpoint->ip && other->port == endpoint->port &&
            !(other->reuse && endpoint->reuse))
        {
            error = "bind: Address already in use";
            return false;
        }
    }
    mEndpoints.push_back(endpoint);
    return true;
}

void CMemoryNetwork::Unregister(const SEndpoint* endpoint)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEndpoints.remove_if([&](const std::weak_ptr<SEndpoint>& w) {
        auto p = w.lock();
        return !p || p.get() == endpoint;
    });
}

bool CMemoryNetwork::Deliver(SDatagram datagram, bool broadcast)
{
    std::vector<std::shared_ptr<SEndpoint>> targets;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSent.push_back(datagram);
        // Sent keeps the datagram as it was before any change made here. The filter runs with the
        // network locked, so it must not call back into the network.
        if (mFilter && !mFilter(datagram))
            return true;
        for (auto& weak : mEndpoints)
        {
            auto ep = weak.lock();
            if (!ep || ep->port != datagram.to.port)
                continue;
            if (broadcast || ep->ip == datagram.to.ip)
            {
                targets.push_back(ep);
                // A unicast datagram reaches only the earliest registered match, even when several
                // sockets share the port.
                if (!broadcast)
                    break;
            }
        }
    }
    // Queuing happens after the network lock is released; the shared pointers keep an endpoint
    // valid if its socket closes meanwhile.
    for (auto& ep : targets)
    {
        std::lock_guard<std::mutex> lock(ep->mutex);
        ep->queue.push_back(datagram);
        ep->ready.notify_all();
    }
    return true;
}
}
