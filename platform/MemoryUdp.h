#pragma once
#include "platform/Udp.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace PLATFORM
{
// A network inside the process, for tests: machines are transports with an
// address of their own; datagrams go to the sockets bound at their target,
// a broadcast to every socket bound at its port. A filter sees every
// datagram and may drop it (or change it) to stage loss and damage.
class CMemoryNetwork : public std::enable_shared_from_this<CMemoryNetwork>
{
public:
    struct SDatagram
    {
        SNetAddress from;
        SNetAddress to;
        std::vector<std::uint8_t> bytes;
    };
    using TFilter = std::function<bool(SDatagram&)>;

    static std::shared_ptr<CMemoryNetwork> Create();

    // A machine with that address on this network.
    std::unique_ptr<IUdpTransport> CreateTransport(std::uint32_t ip);

    // Returns false from the filter to drop a datagram.
    void SetFilter(TFilter filter);
    // Every datagram that was sent (before the filter), oldest first.
    std::vector<SDatagram> Sent() const;
    void ClearSent();
    // Every datagram delivered so far has been handled: taken, and each
    // socket that took one back for the next (so whoever reads it is done
    // with it). A test that drives the clock waits for this between steps,
    // and so its peers hear each other within a step however busy the
    // machine is.
    bool Settled() const;
    // Waits until that holds for the sockets bound at one address; false when
    // the limit passed first.
    bool WaitUntilHandled(std::uint32_t ip, double seconds);

    struct SEndpoint;

private:
    // The handled test of Settled and WaitUntilHandled: every socket, or
    // those bound at *ip.
    bool AllHandled(const std::uint32_t* ip) const;
    CMemoryNetwork() = default;
    friend class CMemoryTransport;
    friend class CMemorySocket;

    bool Deliver(SDatagram datagram, bool broadcast);
    bool Register(const std::shared_ptr<SEndpoint>& endpoint, std::string& error);
    void Unregister(const SEndpoint* endpoint);

    mutable std::mutex mMutex;
    std::list<std::weak_ptr<SEndpoint>> mEndpoints;
    std::vector<SDatagram> mSent;
    TFilter mFilter;
    std::uint16_t mNextSourcePort = 40000;
};
}
