// The join snapshot as a client takes it from its host: the client's own
// "Test TrackNet" is loaded (headless, from a copy of the runtime tree), a
// hand-made host on the memory network has accepted its join, and each
// input is the messages of one snapshot packet in wire form (a type byte,
// then that type's elements). The host sends the world objects, blobs,
// paint-map chunks and player assignments among them as a snapshot packet,
// the client's receive thread takes it in, and the world update is applied.
// What an input added to the world, the teams and the paint map is undone
// after it, so that a finding replays alone.
#include "core/CurrentLevel.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "gameplay/Teams.h"
#include "net/Network.h"
#include "net/NetUpdateRegistry.h"
#include "platform/MemoryUdp.h"
#include "platform/base/ByteReader.h"
#include "render/HeightMap.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

namespace
{
constexpr std::uint32_t HostIp = 0x0A000001;    // 10.0.0.1
constexpr std::uint32_t ClientIp = 0x0A000002;  // 10.0.0.2
constexpr std::uint16_t Session = 321;
// The id of the marker blob sent after each input: once it is in, so is the input.
constexpr std::int32_t MarkerId = 0x7FFFFF00;

bool SnapshotContent(int type)
{
    return type == NETWORK::MSG_WORLD_OBJECT || type == NETWORK::MSG_NET_UPDATE ||
           type == NETWORK::MSG_PAINT_CHUNK_COUNT || type == NETWORK::MSG_PAINT_CHUNK ||
           type == NETWORK::MSG_PLAYER_ASSIGNMENT;
}

// The object id a message is filed under on arrival (world objects under
// the world's).
int FiledUnder(const CNetMessage& m)
{
    const int index = NETWORK::ObjectIdIndex(m.GetType());
    return index < 0 ? ID::WORLD_ID : m.GetS32(index);
}

class CClientRace
{
public:
    CClientRace()
    {
        WriteSetup();
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("fuzz_setup.dat", headless);
        mOwnNetwork = mManager->mNetwork;
        // The loader thread reads the whole track: slow under the sanitizers
        // on a busy machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!(mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded()) &&
               std::chrono::steady_clock::now() < until)
        {
            mManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!MANAGER::CurrentRaceLevel() || !mManager->mCurrentLevel->IsLoaded())
            std::abort();
        // The race's first frames give the level's own objects their ids.
        for (int i = 0; i < 3; ++i)
            mManager->Update();
        NETWORK::SNetworkParams params;
        params.transport = mClientTransport.get();
        params.discovery = false;
        mClient = new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort, params);
        mManager->mNetwork = mClient;
        NETWORK::InstallWorldUpdates();
        Join();
        for (CBaseObject* c = World()->mChild; c; c = c->mNext)
            mOwnObjects.insert(c);
        if (GRAPHICS::COHeightMap* map = PaintSurface())
        {
            mColours = map->mColors;
            mVertices = map->mVertices;
        }
    }

    // At exit, before the pools go (this is made after them), so that the
    // level is given back rather than left unreachable.
    ~CClientRace()
    {
        delete mClient;
        mManager->mNetwork = mOwnNetwork;
        delete mManager;
    }
    CClientRace(const CClientRace&) = delete;
    CClientRace& operator=(const CClientRace&) = delete;

    void Apply(const std::vector<CNetMessage>& messages)
    {
        CNetPacket packet;
        packet.Header().SetType(NETWORK::PACKET_SNAPSHOT);
        packet.Header().SetSessionId(Session);
        packet.Header().SetFromHost(true);
        packet.Header().SetSequence(NextSequence());
        for (const CNetMessage& m : messages)
            packet.AddMessage(m);
        Send(packet);
        CNetPacket marker;
        marker.Header().SetSessionId(Session);
        marker.Header().SetFromHost(true);
        marker.Header().SetSequence(NextSequence());
        CNetMessage blob(NETWORK::MSG_NET_UPDATE);
        blob.SetS32(0, MarkerId);
        marker.AddMessage(blob);
        Send(marker);
        CNetMessage taken;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!mClient->ReceiveMessage(MarkerId, taken, NETWORK::MSG_NET_UPDATE))
        {
            // The receive thread stopped taking datagrams from its host.
            if (std::chrono::steady_clock::now() > until)
                std::abort();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        NETWORK::ProcessWorldUpdate();
        Undo(messages);
    }

private:
    static void WriteSetup()
    {
        std::ifstream in("data/setup.dat");
        std::ofstream out("fuzz_setup.dat");
        std::string line;
        while (std::getline(in, line))
            out << (line.rfind("FIRST LEVEL:", 0) == 0 ? "FIRST LEVEL: [Test TrackNet]" : line) << '\n';
    }

    void Join()
    {
        auto joined = std::async(std::launch::async, [this] {
            return mClient->Join("10.0.0.1", NETWORK::HostPort, NETWORK::ClientPort);
        });
        CNetPacket accept;
        accept.Header().SetType(NETWORK::PACKET_JOIN_ACCEPT);
        accept.Header().SetSessionId(Session);
        accept.Header().SetSequence(NextSequence());
        while (joined.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            Send(accept);
        if (!joined.get() || !mClient->Connected())
            std::abort();
    }

    std::uint16_t NextSequence()
    {
        mSequence = NETWORK::NextSequence(mSequence);
        return mSequence;
    }

    void Send(CNetPacket& packet)
    {
        unsigned char buffer[NETWORK::MaxPacketSize];
        const size_t size = packet.Serialize(buffer, sizeof buffer);
        std::string error;
        if (size)
            mHostTransport->Send(buffer, size, {ClientIp, NETWORK::ClientPort}, false, error);
    }

    CBaseObject* World() const { return MANAGER::CurrentRaceLevel()->mGameWorld; }

    GRAPHICS::COHeightMap* PaintSurface() const
    {
        CBaseObject* paint = MANAGER::CurrentRaceLevel()->mPaintMap;
        return paint ? dynamic_cast<GRAPHICS::COHeightMap*>(paint->mChild) : nullptr;
    }

    void Undo(const std::vector<CNetMessage>& messages)
    {
        CNetMessage left;
        for (const CNetMessage& m : messages)
            while (mClient->ReceiveMessage(FiledUnder(m), left, m.GetType()))
            {
            }
        for (CBaseObject* c = World()->mChild; c;)
        {
            CBaseObject* next = c->mNext;
            if (!mOwnObjects.count(c))
            {
                c->Unlink();
                delete c;
            }
            c = next;
        }
        ID::CIDManager::Instance().SetLocalPlayer(0);
        BEHAVIOR::ResetTeams();
        BEHAVIOR::gTeamCoverage.Clear();
        const bool painted = std::any_of(messages.begin(), messages.end(), [](const CNetMessage& m) {
            return m.GetType() == NETWORK::MSG_PAINT_CHUNK;
        });
        GRAPHICS::COHeightMap* map = PaintSurface();
        if (painted && map)
        {
            map->mColors = mColours;
            map->mVertices = mVertices;
        }
    }

    std::shared_ptr<PLATFORM::CMemoryNetwork> mNet = PLATFORM::CMemoryNetwork::Create();
    std::unique_ptr<PLATFORM::IUdpTransport> mHostTransport = mNet->CreateTransport(HostIp);
    std::unique_ptr<PLATFORM::IUdpTransport> mClientTransport = mNet->CreateTransport(ClientIp);
    CObjectManager* mManager = nullptr;
    CBaseObject* mOwnNetwork = nullptr;
    NETWORK::CNetwork* mClient = nullptr;
    std::uint16_t mSequence = 0;
    std::set<CBaseObject*> mOwnObjects;
    decltype(GRAPHICS::COHeightMap::mColors) mColours;
    decltype(GRAPHICS::COHeightMap::mVertices) mVertices;
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // Made once: the level and the engine's threads stay for the whole run.
    static const FUZZ::CScratchDir tree(true, {".wav", ".mp3", ".ogg"});
    static CClientRace race;
    PLATFORM::CByteReader in(data, size);
    std::vector<CNetMessage> messages;
    CNetMessage m;
    // A snapshot packet holds what fits in one datagram.
    size_t bytes = NETWORK::HeaderSize;
    while (in.Remaining() > 0 && CNetMessage::Parse(in, m))
    {
        if (!SnapshotContent(m.GetType()) || FiledUnder(m) == MarkerId)
            continue;
        bytes += m.ByteSize();
        if (bytes > NETWORK::MaxDatagramSize)
            break;
        messages.push_back(m);
    }
    race.Apply(messages);
    FUZZ::DrainDebugText();
    return 0;
}
