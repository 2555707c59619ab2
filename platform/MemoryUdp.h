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
    // Waits until every datagram delivered to a socket bound at that address
    // has been handled: taken, and its reader back for the next one (a
    // receive thread is then done with it). False when the limit passed
    // first. A test that steps engines by frames waits for this between
    // frames, so that their clocks never run ahead of what they have heard.
    bool WaitUntilHandled(std::uint32_t ip, double seconds);

    struct SEndpoint;

private:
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
