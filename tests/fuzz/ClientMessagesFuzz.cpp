// Game messages as a client takes them from its host in a race. The game
// first hosts "Test Track" (headless, from a copy of the runtime tree, on
// the memory network) and a hand-made client joins it, which records the
// snapshot the host sends; then the game switches to "Test TrackNet" and
// joins a hand-made host, which sends it the world of that snapshot (not
// the paint map, which is the level's own), so that the client drives the car the
// host gave and sees every car, turret and pad the host has. Each input is
// the messages of one data packet from the host in wire form (a type byte,
// then that type's elements), any of types 0-26 with any values; the ids
// among them name the race's cars (the client's own first), turrets and
// world objects by small numbers (see AimAtRace). The client's receive
// thread takes the packet in, the race runs a few frames, in which the
// cars, turrets, pads and paint take what was sent to them, and the player
// lists "round" and "coverage". Objects an input spawned go after it and
// its round starts over, but what it did to the race's own objects stays (a
// finding may need the inputs before it to replay).
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/RaceFuzzSupport.h"

#include <set>

namespace
{
constexpr std::uint32_t RecorderIp = 0x0A000003;  // 10.0.0.3

bool NotMarker(const CNetMessage& m)
{
    return FUZZ::FiledUnder(m) != FUZZ::CJoinedClient::MarkerId;
}

// The world objects, their blobs and the player's car; not the session's
// steps (the level name would switch the level again) nor the paint map.
bool WorldContent(const CNetMessage& m)
{
    const int type = m.GetType();
    return type == NETWORK::MSG_WORLD_OBJECT || type == NETWORK::MSG_NET_UPDATE ||
           type == NETWORK::MSG_PLAYER_ASSIGNMENT;
}

class CClientInRace
{
public:
    CClientInRace() : mRace("Test Track", FUZZ::ClientIp, mNet)
    {
        RecordSnapshot();
        mRace.SwitchTo("Test TrackNet");
        mClient = std::make_unique<FUZZ::CJoinedClient>(mRace, mNet);
        TakeSnapshot();
        for (CBaseObject* c = FUZZ::CNetworkedRace::World()->mChild; c; c = c->mNext)
            mOwnObjects.insert(c);
    }

    void Take(std::vector<CNetMessage> messages)
    {
        if (mClient->KeepJoined())
            mClient->Node().SetState(NETWORK::SESSION_ACTIVE);
        ID::CIDManager::Instance().SetLocalPlayer(mCar);
        mRace.RestartRound();
        FUZZ::CNetworkedRace::SIds ids = FUZZ::CNetworkedRace::Ids();
        std::stable_partition(ids.cars.begin(), ids.cars.end(),
                              [this](std::int32_t id) { return static_cast<std::uint32_t>(id) == mCar; });
        for (CNetMessage& m : messages)
            FUZZ::CNetworkedRace::AimAtRace(m, ids);
        mClient->Deliver(messages, NETWORK::PACKET_DATA);
        mRace.Frames(3);
        FUZZ::CNetworkedRace::Listings();
        mClient->TakeLeft(messages);
        RemoveSpawned();
    }

private:
    void RecordSnapshot()
    {
        mRace.Node().Command("host");
        FUZZ::CWireClient recorder(mRace, *mNet, RecorderIp, {FUZZ::ClientIp, NETWORK::HostPort});
        recorder.Join();
        mCar = recorder.Car();
        for (const CNetMessage& m : recorder.Snapshot())
            if (WorldContent(m))
                mSnapshot.push_back(m);
        mRace.Node().Disconnect();
    }

    // The recorded snapshot, in as many packets as it takes; then the
    // client is in session.
    void TakeSnapshot()
    {
        std::vector<CNetMessage> packet;
        size_t bytes = NETWORK::HeaderSize;
        for (const CNetMessage& m : mSnapshot)
        {
            // Room for the marker blob that follows each packet.
            if (bytes + m.ByteSize() + 64 > NETWORK::MaxDatagramSize)
            {
                mClient->Deliver(packet, NETWORK::PACKET_SNAPSHOT);
                packet.clear();
                bytes = NETWORK::HeaderSize;
            }
            packet.push_back(m);
            bytes += m.ByteSize();
        }
        mClient->Deliver(packet, NETWORK::PACKET_SNAPSHOT);
        if (!NETWORK::ProcessWorldUpdate() || mCar == 0 || ID::CIDManager::Instance().GetLocalPlayerID() != mCar)
            std::abort();
        mClient->Node().SetState(NETWORK::SESSION_ACTIVE);
        mRace.KeepRound();
    }

    void RemoveSpawned()
    {
        for (CBaseObject* c = FUZZ::CNetworkedRace::World()->mChild; c;)
        {
            CBaseObject* next = c->mNext;
            if (!mOwnObjects.count(c))
            {
                c->Unlink();
                delete c;
            }
            c = next;
        }
    }

    std::shared_ptr<PLATFORM::CMemoryNetwork> mNet = PLATFORM::CMemoryNetwork::Create();
    FUZZ::CNetworkedRace mRace;
    std::unique_ptr<FUZZ::CJoinedClient> mClient;
    std::vector<CNetMessage> mSnapshot;
    std::uint32_t mCar = 0;
    std::set<CBaseObject*> mOwnObjects;
};
}

// The race is made before the inputs run, so that its loading (slow on a
// busy machine) never counts against an input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ::TheGame<CClientInRace>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CClientInRace& client = FUZZ::TheGame<CClientInRace>();
    client.Take(FUZZ::ReadMessages(data, size, NotMarker));
    FUZZ::DrainDebugText();
    return 0;
}
