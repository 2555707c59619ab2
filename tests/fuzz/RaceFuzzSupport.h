#pragma once
// What the fuzz targets that play a race over the network share: a whole
// game loaded headless on a level (from a copy of the runtime tree), on a
// clock that moves one longest frame per turn, whose network node talks
// over a memory network; the other end of its session spoken by hand; the
// messages of an input in wire form; and the listings a player reads of the
// race ("round" and "coverage").
#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/RoundListing.h"
#include "gameplay/Teams.h"
#include "net/NetPacket.h"
#include "net/Network.h"
#include "net/NetUpdateRegistry.h"
#include "platform/MemoryUdp.h"
#include "platform/base/ByteReader.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace FUZZ
{
constexpr std::uint32_t HostIp = 0x0A000001;    // 10.0.0.1
constexpr std::uint32_t ClientIp = 0x0A000002;  // 10.0.0.2

// The messages of an input: wire messages one after the other (a type byte,
// then that type's elements), those `keep` takes, as many as fit in one
// datagram.
inline std::vector<CNetMessage> ReadMessages(const std::uint8_t* data, size_t size,
                                             const std::function<bool(const CNetMessage&)>& keep)
{
    PLATFORM::CByteReader in(data, size);
    std::vector<CNetMessage> messages;
    CNetMessage m;
    size_t bytes = NETWORK::HeaderSize;
    while (in.Remaining() > 0 && CNetMessage::Parse(in, m))
    {
        if (!keep(m))
            continue;
        bytes += m.ByteSize();
        if (bytes > NETWORK::MaxDatagramSize)
            break;
        messages.push_back(m);
    }
    return messages;
}

// The object id a message is filed under on arrival (world objects under
// the world's).
inline int FiledUnder(const CNetMessage& m)
{
    const int index = NETWORK::ObjectIdIndex(m.GetType());
    return index < 0 ? ID::WORLD_ID : m.GetS32(index);
}

// A whole game on one level, headless, its network node on the memory
// network at `ip` (no real socket is ever opened). Made once per run: the
// level and the engine's threads stay.
class CNetworkedRace
{
public:
    CNetworkedRace(const std::string& level, std::uint32_t ip, const std::shared_ptr<PLATFORM::CMemoryNetwork>& net)
        : mTransport(net->CreateTransport(ip))
    {
        WriteSetup(level);
        PLATFORM::SetClock(&mClock);
        // The console seeds the generator from the clock: one race every run.
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("fuzz_setup.dat", headless);
        PLATFORM::Srand(1);
        UseMemoryNode(ip);
        WaitForLevel(level);
    }

    // At exit, before the pools go (this is made after them), so that the
    // level is given back rather than left unreachable.
    ~CNetworkedRace()
    {
        mNode->LinkAfter(mOwnNode);
        mNode->Unlink();
        mManager->mNetwork = mOwnNode;
        delete mNode;
        delete mManager;
        PLATFORM::SetClock(nullptr);
    }
    CNetworkedRace(const CNetworkedRace&) = delete;
    CNetworkedRace& operator=(const CNetworkedRace&) = delete;

    NETWORK::CNetwork& Node() { return *mNode; }

    // Switches to another level, as the game does between turns.
    void SwitchTo(const std::string& level)
    {
        mManager->SetNextLevel(level);
        mManager->mSwitchPending = true;
        WaitForLevel(level);
    }
    CObjectManager& Manager() { return *mManager; }

    // Turns of the main loop, each the longest frame the world timer allows.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mClock.Advance(TIMER::CGameTimer::MAX_FRAME_TIME);
            mManager->Update();
        }
    }

    // The round every input plays from its start: the local car's clock as
    // it is now.
    void KeepRound()
    {
        CWorldObject* car = ID::CIDManager::Instance().GetLocalPlayer();
        if (!car)
            std::abort();
        mRound = {car->mFlags["Minutes"], car->mFlags["Seconds"], car->mFlags["Milliseconds"]};
        mRoundKept = true;
    }

    // No result and no return to the menu pending (an earlier input may
    // have ended the round), and the local car's clock where KeepRound
    // found it.
    void RestartRound()
    {
        MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
        if (level)
        {
            level->mRaceDecided = nullptr;
            level->mRaceEndDelay = 0.0;
        }
        mManager->mSwitchPending = false;
        CWorldObject* car = ID::CIDManager::Instance().GetLocalPlayer();
        if (!mRoundKept || !car)
            return;
        car->mFlags["Minutes"] = mRound[0];
        car->mFlags["Seconds"] = mRound[1];
        car->mFlags["Milliseconds"] = mRound[2];
    }

    // What "round" and "coverage" list.
    static std::vector<std::string> Listings()
    {
        std::vector<std::string> lines = BEHAVIOR::RoundStateLines();
        for (int t = 0; t < BEHAVIOR::GetTeamCount(); ++t)
        {
            char line[128];
            std::snprintf(line, sizeof line, "Team %d: %d vertices, %.4f of the track", t + 1,
                          BEHAVIOR::gTeamCoverage.GetCount(t),
                          static_cast<double>(BEHAVIOR::gTeamCoverage.GetPercent(t)));
            lines.push_back(line);
        }
        return lines;
    }

    static CBaseObject* World() { return MANAGER::CurrentRaceLevel()->mGameWorld; }

    // The ids of the race's cars, its turrets and its other world objects.
    struct SIds
    {
        std::vector<std::int32_t> cars, turrets, objects;
    };
    static SIds Ids()
    {
        SIds ids;
        ID::CIDManager& manager = ID::CIDManager::Instance();
        for (int i = 0; i < manager.GetPlayerCount(); ++i)
            if (CWorldObject* car = manager.GetPlayerByIndex(i))
                ids.cars.push_back(static_cast<std::int32_t>(ID::GetIDFromName(car->mName)));
        for (CWorldObject* turret : manager.GetTurrets())
            ids.turrets.push_back(static_cast<std::int32_t>(ID::GetIDFromName(turret->mName)));
        for (CBaseObject* c = World()->mChild; c; c = c->mNext)
            if (const std::uint32_t id = ID::GetIDFromName(c->mName))
                ids.objects.push_back(static_cast<std::int32_t>(id));
        return ids;
    }

    // An input names the race's objects by small numbers: 0-63 a car, 64-127
    // a turret, 128-255 any world object (each modulo their count); any
    // other value stays the id it is.
    static void AimAtRace(CNetMessage& m, const SIds& ids)
    {
        for (int index : {NETWORK::ObjectIdIndex(m.GetType()), NETWORK::SecondIdIndex(m.GetType())})
        {
            if (index < 0)
                continue;
            const std::int32_t value = m.GetS32(index);
            const std::vector<std::int32_t>* list =
                value < 0 || value > 255 ? nullptr : value < 64 ? &ids.cars : value < 128 ? &ids.turrets : &ids.objects;
            if (list && !list->empty())
                m.SetS32(index, (*list)[static_cast<size_t>(value) % list->size()]);
        }
    }

private:
    void WaitForLevel(const std::string& level)
    {
        // The loader thread reads the whole track: slow under the sanitizers
        // on a busy machine. The game's clock stands still meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!Loaded(level) && std::chrono::steady_clock::now() < until)
        {
            mManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!Loaded(level) || !MANAGER::CurrentRaceLevel())
            std::abort();
        // The race's first frames give the level's own objects their ids.
        Frames(3);
    }

    bool Loaded(const std::string& level) const
    {
        return mManager->CurrentLevelName() == level && mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded();
    }

    static void WriteSetup(const std::string& level)
    {
        std::ifstream in("data/setup.dat");
        std::ofstream out("fuzz_setup.dat");
        std::string line;
        while (std::getline(in, line))
            out << (line.rfind("FIRST LEVEL:", 0) == 0 ? "FIRST LEVEL: [" + level + "]" : line) << '\n';
    }

    // Before the first turn, so that the game's own node never binds a socket.
    void UseMemoryNode(std::uint32_t ip)
    {
        NETWORK::SNetworkParams params;
        params.transport = mTransport.get();
        params.bindAddress = ip;
        params.broadcastAddress = ip;
        params.discovery = false;
        mNode = new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort, params);
        mNode->SetDeletable(false);
        mOwnNode = mManager->mNetwork;
        mOwnNode->LinkAfter(mNode);
        mOwnNode->Unlink();
        mManager->mNetwork = mNode;
        NETWORK::InstallWorldUpdates();
    }

    PLATFORM::CManualClock mClock;
    std::array<float, 3> mRound{};
    bool mRoundKept = false;
    std::unique_ptr<PLATFORM::IUdpTransport> mTransport;
    CObjectManager* mManager = nullptr;
    CBaseObject* mOwnNode = nullptr;
    NETWORK::CNetwork* mNode = nullptr;
};

// The other end of the race's session, spoken by hand: a host the race
// joins or a client that joins the race. It acknowledges the newest
// reliable packet it has read, so that the race keeps it in session.
class CWirePeer
{
public:
    CWirePeer(PLATFORM::CMemoryNetwork& net, std::uint32_t ip, std::uint16_t port, PLATFORM::SNetAddress race,
              bool host)
        : mTransport(net.CreateTransport(ip)), mRace(race), mHost(host)
    {
        std::string error;
        mSocket = mTransport->Bind(ip, port, false, error);
        if (!mSocket)
            std::abort();
    }

    void SetSession(std::uint16_t session) { mSession = session; }
    std::uint16_t Session() const { return mSession; }

    // One packet of that type with the messages (as many as fit).
    void Send(const std::vector<CNetMessage>& messages, int type = NETWORK::PACKET_DATA)
    {
        CNetPacket packet;
        packet.Header().SetType(type);
        packet.Header().SetSessionId(mSession);
        packet.Header().SetFromHost(mHost);
        mSequence = NETWORK::NextSequence(mSequence);
        packet.Header().SetSequence(mSequence);
        packet.Header().SetAcknowledgement(mAck);
        for (const CNetMessage& m : messages)
            packet.AddMessage(m);
        unsigned char buffer[NETWORK::MaxPacketSize];
        const size_t size = packet.Serialize(buffer, sizeof buffer);
        std::string error;
        if (size)
            mTransport->Send(buffer, size, mRace, false, error);
    }

    // The packets the race sent so far, waiting up to `ms` for the first.
    std::vector<CNetPacket> Drain(int ms = 0)
    {
        std::vector<CNetPacket> out;
        unsigned char buffer[NETWORK::MaxDatagramSize];
        size_t size = 0;
        PLATFORM::SNetAddress from;
        CNetPacket packet;
        while (mSocket->Receive(buffer, sizeof buffer, size, from, out.empty() ? ms : 0) ==
               PLATFORM::TReceiveResult::Datagram)
        {
            if (!CNetPacket::Parse(buffer, size, packet))
                continue;
            if (packet.Header().HasReliable())
                mAck = packet.Sequence();
            out.push_back(packet);
        }
        return out;
    }

private:
    std::unique_ptr<PLATFORM::IUdpTransport> mTransport;
    std::unique_ptr<PLATFORM::IUdpSocket> mSocket;
    PLATFORM::SNetAddress mRace;
    bool mHost;
    std::uint16_t mSession = 0;
    std::uint16_t mSequence = 0;
    std::uint16_t mAck = 0;
};
}

namespace FUZZ
{
// The race as a client: joined to a host spoken by hand, which has accepted
// its join. What the host sends reaches the client's receive thread; the
// calls below return once it has been taken in.
class CJoinedClient
{
public:
    static constexpr std::uint16_t Session = 321;
    // The id of the marker blob sent after each delivery: once it is in, so
    // is all that came before.
    static constexpr std::int32_t MarkerId = 0x7FFFFF00;

    // The race's node is at ClientIp.
    CJoinedClient(CNetworkedRace& race, const std::shared_ptr<PLATFORM::CMemoryNetwork>& net)
        : mNet(net), mRace(race), mHost(*mNet, HostIp, NETWORK::HostPort, {ClientIp, NETWORK::ClientPort}, true)
    {
        mHost.SetSession(Session);
        Join();
    }

    CNetworkedRace& Race() { return mRace; }
    NETWORK::CNetwork& Node() { return mRace.Node(); }

    // Joins again when the session ended (the client timed out or gave up).
    // True when it had to.
    bool KeepJoined()
    {
        if (Node().Connected())
            return false;
        Join();
        return true;
    }

    // Sends the messages in one packet of that type, then waits until the
    // client has them.
    void Deliver(const std::vector<CNetMessage>& messages, int packetType)
    {
        // What the client sent is read (and acknowledged with what follows).
        mHost.Drain();
        mNet->ClearSent();
        mHost.Send(messages, packetType);
        CNetMessage marker(NETWORK::MSG_NET_UPDATE);
        marker.SetS32(0, MarkerId);
        mHost.Send({marker});
        CNetMessage taken;
        // Generous: the receive thread may wait its turn on a loaded machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Node().ReceiveMessage(MarkerId, taken, NETWORK::MSG_NET_UPDATE))
        {
            // The receive thread stopped taking datagrams from its host.
            if (std::chrono::steady_clock::now() > until)
                std::abort();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    // Takes what nobody took of the messages sent, so that the next input
    // starts without them.
    void TakeLeft(const std::vector<CNetMessage>& messages)
    {
        CNetMessage left;
        for (const CNetMessage& m : messages)
            while (Node().ReceiveMessage(FiledUnder(m), left, m.GetType()))
            {
            }
    }

private:
    void Join()
    {
        auto joined = std::async(std::launch::async, [this] {
            return Node().Join("10.0.0.1", NETWORK::HostPort, NETWORK::ClientPort);
        });
        while (joined.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            mHost.Send({}, NETWORK::PACKET_JOIN_ACCEPT);
        if (!joined.get() || !Node().Connected())
            std::abort();
        mHost.Drain();
    }

    std::shared_ptr<PLATFORM::CMemoryNetwork> mNet;
    CNetworkedRace& mRace;
    CWirePeer mHost;
};

// A client spoken by hand that joins the race while it hosts: it asks to
// join, takes the snapshot (and the car it is given among it) and confirms
// it, one host frame at a time, as a client does.
class CWireClient
{
public:
    CWireClient(CNetworkedRace& race, PLATFORM::CMemoryNetwork& net, std::uint32_t ip, PLATFORM::SNetAddress host)
        : mRace(race), mPeer(net, ip, NETWORK::ClientPort, host, false), mIp(ip)
    {
    }

    CWirePeer& Peer() { return mPeer; }
    std::uint32_t Car() const { return mCar; }
    // The messages of the snapshot of the last join, in order.
    const std::vector<CNetMessage>& Snapshot() const { return mSnapshot; }

    bool InSession()
    {
        for (const NETWORK::SPeerView& peer : mRace.Node().Engine().Peers())
            if (peer.address == PLATFORM::AddressToText(mIp))
                return peer.state == NETWORK::PEER_IN_SESSION && peer.playerId == mCar && mCar != 0;
        return false;
    }

    void Join()
    {
        mCar = 0;
        mSnapshot.clear();
        std::set<std::uint16_t> taken;
        bool accepted = false, confirmed = false;
        // Generous: the snapshot is a few hundred packets, one a frame, on a
        // loaded machine under the sanitizers.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!InSession())
        {
            if (std::chrono::steady_clock::now() > until)
                std::abort();
            if (!accepted)
                mPeer.Send({}, NETWORK::PACKET_JOIN_REQUEST);
            mRace.Frames(1);
            for (const CNetPacket& packet : mPeer.Drain(accepted ? 0 : 20))
            {
                const int type = packet.Header().Type();
                if (type == NETWORK::PACKET_JOIN_ACCEPT && !accepted)
                {
                    accepted = true;
                    mPeer.SetSession(packet.Header().SessionId());
                }
                // A snapshot packet comes again until it is acknowledged.
                if (type != NETWORK::PACKET_SNAPSHOT || !taken.insert(packet.Sequence()).second)
                    continue;
                for (const CNetMessage& m : packet.ReliableMessages())
                {
                    mSnapshot.push_back(m);
                    if (m.GetType() == NETWORK::MSG_PLAYER_ASSIGNMENT)
                        mCar = static_cast<std::uint32_t>(m.GetS32(0));
                    if (m.GetType() == NETWORK::MSG_SNAPSHOT_END && !confirmed)
                    {
                        mPeer.Send({CNetMessage(NETWORK::MSG_SNAPSHOT_APPLIED)});
                        confirmed = true;
                    }
                }
            }
            // The acknowledgement of what came.
            if (accepted)
                mPeer.Send({});
        }
    }

private:
    CNetworkedRace& mRace;
    CWirePeer mPeer;
    std::uint32_t mIp;
    std::uint32_t mCar = 0;
    std::vector<CNetMessage> mSnapshot;
};
}
