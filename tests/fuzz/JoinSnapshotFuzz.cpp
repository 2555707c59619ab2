// The join snapshot as a client takes it from its host: the client's own
// "Test TrackNet" is loaded (headless, from a copy of the runtime tree), a
// hand-made host on the memory network has accepted its join, and each
// input is the messages of one snapshot packet in wire form (a type byte,
// then that type's elements). The host sends the world objects, blobs,
// paint-map chunks and player assignments among them as a snapshot packet,
// the client's receive thread takes it in, the world update is applied,
// and the race goes on for a few frames before the player lists "round"
// and "coverage". What an input added to the world, the teams and the
// paint map is undone after it, so that a finding replays alone.
#include "render/HeightMap.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/RaceFuzzSupport.h"

#include <set>

namespace
{
bool SnapshotContent(const CNetMessage& m)
{
    const int type = m.GetType();
    const bool content = type == NETWORK::MSG_WORLD_OBJECT || type == NETWORK::MSG_NET_UPDATE ||
                         type == NETWORK::MSG_PAINT_CHUNK_COUNT || type == NETWORK::MSG_PAINT_CHUNK ||
                         type == NETWORK::MSG_PLAYER_ASSIGNMENT;
    return content && FUZZ::FiledUnder(m) != FUZZ::CJoinedClient::MarkerId;
}

class CSnapshotTaker
{
public:
    CSnapshotTaker() : mRace("Test TrackNet", FUZZ::ClientIp, mNet), mClient(mRace, mNet)
    {
        for (CBaseObject* c = FUZZ::CNetworkedRace::World()->mChild; c; c = c->mNext)
            mOwnObjects.insert(c);
        if (GRAPHICS::COHeightMap* map = PaintSurface())
        {
            mColours = map->mColors;
            mVertices = map->mVertices;
        }
    }

    void Apply(const std::vector<CNetMessage>& messages)
    {
        mClient.KeepJoined();
        mRace.RestartRound();
        mClient.Deliver(messages, NETWORK::PACKET_SNAPSHOT);
        NETWORK::ProcessWorldUpdate();
        mRace.Frames(3);
        FUZZ::CNetworkedRace::Listings();
        mClient.TakeLeft(messages);
        Undo(messages);
    }

private:
    static GRAPHICS::COHeightMap* PaintSurface()
    {
        CBaseObject* paint = MANAGER::CurrentRaceLevel()->mPaintMap;
        return paint ? dynamic_cast<GRAPHICS::COHeightMap*>(paint->mChild) : nullptr;
    }

    void Undo(const std::vector<CNetMessage>& messages)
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
    FUZZ::CNetworkedRace mRace;
    FUZZ::CJoinedClient mClient;
    std::set<CBaseObject*> mOwnObjects;
    decltype(GRAPHICS::COHeightMap::mColors) mColours;
    decltype(GRAPHICS::COHeightMap::mVertices) mVertices;
};
}

// The race is made before the inputs run, so that its loading (slow on a
// busy machine) never counts against an input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ::TheGame<CSnapshotTaker>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CSnapshotTaker& taker = FUZZ::TheGame<CSnapshotTaker>();
    taker.Apply(FUZZ::ReadMessages(data, size, SnapshotContent));
    FUZZ::DrainDebugText();
    return 0;
}
