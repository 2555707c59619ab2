#pragma once
// Helpers for the network tests: fake game hooks, an engine on the memory
// network, a raw peer that speaks the wire format by hand, and waiting with
// a deadline.
#include "net/NetworkEngine.h"
#include "platform/MemoryUdp.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <thread>

namespace NETTEST
{
inline std::uint32_t Ip(int a, int b, int c, int d)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// Real seconds a test waits for what it expects before it counts as failed:
// only a hang takes that long, a loaded machine running sanitizers included.
constexpr double PatienceSeconds = 30.0;

// Calls step until done() holds or the wall-clock limit passes. The engines
// advance by steps, not by the wall clock, so the limit only guards against a
// hang.
inline bool Eventually(const std::function<bool()>& done, const std::function<void()>& step = {},
                       double seconds = PatienceSeconds)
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

// Waits until the engines at these addresses of the memory network have
// handled every datagram sent to them. Engines stepped frame by frame wait
// for it after each frame: an engine's clock counts frames, so a receive
// thread left behind on a busy machine would otherwise see its peer time
// out after a few wall-clock milliseconds of frames.
inline bool WaitHandled(PLATFORM::CMemoryNetwork& net, std::initializer_list<std::uint32_t> ips)
{
    bool handled = true;
    for (std::uint32_t ip : ips)
        handled = net.WaitUntilHandled(ip, PatienceSeconds) && handled;
    return handled;
}

// Frame times as the game takes them: the wall time since the last frame,
// at most the game's longest frame, so that the clocks of engines on real
// sockets (whose receive threads no test can wait for) never run ahead of
// the wall's, and a time-out takes as long as it does in the game.
class CWallFrames
{
public:
    double Next()
    {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - mLast).count();
        mLast = now;
        return elapsed < MaxFrame ? elapsed : MaxFrame;
    }

private:
    static constexpr double MaxFrame = 0.025;
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
};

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

// A network engine at one address of a memory network, playing a fake game,
// with the lines it reports kept.
struct CEngineOnNet
{
    std::unique_ptr<PLATFORM::IUdpTransport> transport;
    std::unique_ptr<NETWORK::CNetworkEngine> engine;
    CFakeGame game;
    std::ostringstream debug;

    CEngineOnNet(PLATFORM::CMemoryNetwork& net, std::uint32_t ip, bool discovery = false)
    {
        transport = net.CreateTransport(ip);
        NETWORK::SNetworkParams params;
        params.transport = transport.get();
        params.discovery = discovery;
        engine = std::make_unique<NETWORK::CNetworkEngine>(NETWORK::ClientPort, NETWORK::HostPort, params);
        engine->SetGame(&game);
        engine->SetDebugStream(debug);
    }
    // The engine goes before the game and the stream it reports to.
    ~CEngineOnNet() { engine.reset(); }

    // A whole line among the reported ones.
    bool Printed(const std::string& line) const { return debug.str().find(line + "\n") != std::string::npos; }
    // Text anywhere in them.
    bool Mentions(const std::string& text) const { return debug.str().find(text) != std::string::npos; }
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
    bool Receive(CNetPacket& out, int ms = static_cast<int>(PatienceSeconds * 1000))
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
