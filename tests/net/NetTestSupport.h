#pragma once
// Helpers for the network tests: fake game hooks, a raw peer that speaks the
// wire format by hand, and waiting with a deadline.
#include "net/NetworkEngine.h"
#include "platform/MemoryUdp.h"

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace NETTEST
{
inline std::uint32_t Ip(int a, int b, int c, int d)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// Calls step until done() holds or the wall-clock limit passes. The engines
// advance by steps, not by the wall clock, so the limit only guards against a
// hang and is generous for a loaded machine running sanitizers.
inline bool Eventually(const std::function<bool()>& done, const std::function<void()>& step = {},
                       double seconds = 15.0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
    {
        if (done())
            return true;
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

struct CFakeGame : NETWORK::INetworkGame
{
    std::string level = "Test Track";
    std::vector<std::uint32_t> cars;  // AI cars left to hand out
    bool race = true;
    bool switchOk = true;
    bool processOk = true;
    std::vector<std::string> switched;
    std::vector<std::uint32_t> madeAI;
    int released = 0;
    int processed = 0;
    int returnedToMenu = 0;
    std::function<void()> sendWorld;
    // The hosted level's player limit and team count; none when negative.
    int levelPlayers = -1;
    int levelTeams = -1;

    std::string CurrentLevelName() override { return level; }
    bool SwitchLevel(const std::string& name) override
    {
        switched.push_back(name);
        return switchOk;
    }
    void SendWorldUpdates() override
    {
        if (sendWorld)
            sendWorld();
    }
    bool AssignCarToPeer(std::uint32_t& car) override
    {
        car = 0;
        if (!race)
            return true;
        if (cars.empty())
            return false;
        car = cars.front();
        cars.erase(cars.begin());
        return true;
    }
    void MakeAIPlayer(std::uint32_t id) override { madeAI.push_back(id); }
    void ReleaseNetworkPlayers() override { ++released; }
    bool ProcessWorldUpdate() override
    {
        ++processed;
        return processOk;
    }
    void ReturnToMenu() override { ++returnedToMenu; }
    bool HostedLevelLimits(int& players, int& teams) override
    {
        players = levelPlayers;
        teams = levelTeams;
        return levelPlayers >= 0;
    }
};

// A machine on the memory network that sends hand-made datagrams.
struct CRawPeer
{
    std::unique_ptr<PLATFORM::IUdpTransport> transport;
    std::unique_ptr<PLATFORM::IUdpSocket> socket;
    std::uint32_t ip;

    CRawPeer(PLATFORM::CMemoryNetwork& net, std::uint32_t address, std::uint16_t listenPort) : ip(address)
    {
        transport = net.CreateTransport(address);
        std::string error;
        if (listenPort)
            socket = transport->Bind(address, listenPort, false, error);
    }

    void Send(CNetPacket packet, std::uint32_t toIp, std::uint16_t port)
    {
        unsigned char buffer[NETWORK::MaxPacketSize];
        const size_t size = packet.Serialize(buffer, sizeof buffer);
        std::string error;
        transport->Send(buffer, size, {toIp, port}, toIp == PLATFORM::BroadcastAddress, error);
    }

    void SendBytes(const std::vector<unsigned char>& bytes, std::uint32_t toIp, std::uint16_t port)
    {
        std::string error;
        transport->Send(bytes.data(), bytes.size(), {toIp, port}, false, error);
    }

    // The next datagram that parses, within the limit.
    bool Receive(CNetPacket& out, int ms = 2000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
        {
            unsigned char buffer[4096];
            size_t size = 0;
            PLATFORM::SNetAddress from;
            if (socket->Receive(buffer, sizeof buffer, size, from, 20) == PLATFORM::TReceiveResult::Datagram &&
                CNetPacket::Parse(buffer, size, out))
                return true;
        }
        return false;
    }

    // Drains what arrived so far.
    std::vector<CNetPacket> ReceiveAll()
    {
        std::vector<CNetPacket> out;
        CNetPacket p;
        while (Receive(p, 30))
            out.push_back(p);
        return out;
    }
};

inline CNetPacket Packet(int type, std::uint16_t session, std::uint16_t sequence, std::uint16_t previous = 0,
                         std::uint16_t ack = 0)
{
    CNetPacket p;
    p.Header().SetType(type);
    p.Header().SetSessionId(session);
    p.Header().SetSequence(sequence);
    p.Header().SetPreviousReliable(previous);
    p.Header().SetAcknowledgement(ack);
    return p;
}

inline CNetMessage Chat(const std::string& text)
{
    CNetMessage m(NETWORK::MSG_CHAT);
    m.SetString(0, text);
    return m;
}

inline CNetMessage Controls(std::int32_t car, std::int32_t flags)
{
    CNetMessage m(NETWORK::MSG_CONTROLS);
    m.SetS32(0, car);
    m.SetS32(1, flags);
    return m;
}
}
