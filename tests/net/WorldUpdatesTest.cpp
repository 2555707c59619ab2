// The join snapshot's world content end to end inside one process: the host
// node builds the snapshot from a loaded race, it crosses the memory network
// to a client node, the race's own cars, turret and pad are taken away (as
// the client's "Net" level lacks them) and the client applies what came.
#include "NetTestSupport.h"

#include "core/BehaviorRegistry.h"
#include "gameplay/RoundRules.h"
#include "gameplay/Teams.h"
#include "gameplay/TurretBehavior.h"
#include "net/NetUpdateRegistry.h"
#include "net/Network.h"
#include "net/WorldBlobs.h"
#include "render/HeightMap.h"
#include "tests/gameplay/RoundTestLevel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

using namespace NETTEST;

namespace
{
// Builds one object line of the level text. The update name goes before the behaviours in the
// text, although it is the last parameter here.
std::string Line(const std::string& name, const std::string& position, const std::string& physics,
                 const std::string& behaviors, const std::string& update)
{
    return "\t[WOR [GAM [BAS \"" + name + "\" P A] (" + position +
           ") (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"" + physics + "\" \"Look\" \"" + update + "\" \"" +
           behaviors + "\"]\n";
}

// Two cars in opposing teams, two turrets that both start in the second team, and a pad. Slashes
// separate the behaviours, and the last argument names the send function that the registry looks
// up.
std::string Objects()
{
    return Line("Car", "0,0,0", "Car", "LocalPlayerGetID/PlayerFlagsInit/PlayerAssignTeam1/PlayerBehavior",
                "RacerNetUpdate") +
           Line("Rival", "300,0,0", "Car", "AIPlayerGetID/PlayerFlagsInit/PlayerAssignTeam2/PlayerBehavior",
                "RacerNetUpdate") +
           Line("Gun", "0,20,0", "Turret", "TurretAcquireID/TurretAssignTeam2/MainTurret", "MainTurretNetUpdate") +
           Line("Bonus", "0,20,90", "Turret", "TurretAcquireID/TurretAssignTeam2/FireRateBonusTurret",
                "BonusTurretNetUpdate") +
           Line("Pad", "50,0,0", "PowerupPad", "GetID/RainPowerup", "PowerupNetUpdate");
}

NETWORK::CNetwork* MakeNode(PLATFORM::IUdpTransport* transport)
{
    NETWORK::SNetworkParams params;
    params.transport = transport;
    params.discovery = false;
    return new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort, params);
}

struct WorldUpdates : ::testing::Test
{
    GAMEPLAY_TEST::CRoundTestLevel race{Objects()};
    std::shared_ptr<PLATFORM::CMemoryNetwork> net = PLATFORM::CMemoryNetwork::Create();
    std::unique_ptr<PLATFORM::IUdpTransport> hostTransport = net->CreateTransport(Ip(10, 0, 0, 1));
    std::unique_ptr<PLATFORM::IUdpTransport> clientTransport = net->CreateTransport(Ip(10, 0, 0, 2));
    // The nodes are declared after the transports and the network, so they are destroyed before
    // them; each node holds a raw transport pointer.
    std::unique_ptr<NETWORK::CNetwork> host{MakeNode(hostTransport.get())};
    std::unique_ptr<NETWORK::CNetwork> client{MakeNode(clientTransport.get())};
    CFakeGame clientGame;  // switches to any level, applies nothing by itself
    CBaseObject* ownNode = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(race.Loaded());
        for (int i = 0; i < 3; ++i)
            race.Frame();
        // Stream points the manager at the fixture's nodes, which are destroyed before the race
        // is. TearDown puts this pointer back so that the race does not end with a dangling one.
        ownNode = race.mManager->mNetwork;
        client->Engine().SetGame(&clientGame);
        NETWORK::InstallWorldUpdates();
    }
    void TearDown() override
    {
        race.mManager->mNetwork = ownNode;
        // The hooks are static and would outlast the test; the last test's hook captures that
        // test's local variables by reference.
        NETWORK::CNetwork::SetSnapshotHooks({});
    }

    // Gives null when the level has no paint map or its child is of another type, so callers have
    // to check.
    GRAPHICS::COHeightMap* Surface() const
    {
        CWorldObject* paint = race.Find("Paint Map");
        return paint ? dynamic_cast<GRAPHICS::COHeightMap*>(paint->mChild) : nullptr;
    }

    // The host streams its snapshot; the client holds it, level "switched".
    void Stream()
    {
        race.mManager->mNetwork = host.get();
        ASSERT_TRUE(host->Host(NETWORK::ClientPort, NETWORK::HostPort));
        ASSERT_TRUE(client->Join("10.0.0.1", NETWORK::HostPort, NETWORK::ClientPort));
        ASSERT_TRUE(Eventually([&] { return client->State() == 5; }, [&] {
            host->Engine().Update(0.025);
            client->Engine().Update(0.025);
            WaitHandled(*net, {Ip(10, 0, 0, 1), Ip(10, 0, 0, 2)});
        }));
        EXPECT_EQ(clientGame.switched, std::vector<std::string>{"RaceNet"});
        race.mManager->mNetwork = client.get();
    }

    // Takes the object out of the level before freeing it. A failed assertion leaves only this
    // helper, not the test that called it.
    void TakeAway(const std::string& name)
    {
        CWorldObject* object = race.Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->Unlink();
        delete object;
    }
};
}

TEST_F(WorldUpdates, RegistryNamesEverySendFunction)
{
    for (const char* name : {"RacerNetUpdate", "MainTurretNetUpdate", "BonusTurretNetUpdate", "PaintNetUpdate",
                             "HeightmapNetUpdate", "PowerupNetUpdate"})
        EXPECT_NE(NETWORK::GetSendWorldFN(name), nullptr) << name;
    EXPECT_EQ(NETWORK::GetSendWorldFN("NoSuchNetUpdate"), nullptr);
    // This update can be sent but has no receive function under its name, so code that looks one
    // up must expect null.
    EXPECT_EQ(NETWORK::GetReceiveWorldFN("HeightmapNetUpdate"), nullptr);
    // The update name in the level text has been resolved to a function pointer on the object.
    EXPECT_EQ(race.Find("Car")->mSendWorldUpdate, &NETWORK::SendRacerNetUpdate);
}

TEST_F(WorldUpdates, TheClientRebuildsTheHostsRace)
{
    GRAPHICS::COHeightMap* surface = Surface();
    ASSERT_NE(surface, nullptr);
    race.Find("Paint Map")->SetSendWorldUpdate("HeightmapNetUpdate");
    for (size_t v = 0; v < surface->mColors.size(); ++v)
    {
        // Red repeats every 2 vertices, blue every 3 and height every 7, so data written at the
        // wrong vertex is noticed. Colours of exactly 0 and 1 also survive the trip through a
        // byte.
        surface->mColors[v] = {v % 2 ? 1.0f : 0.0f, 0.0f, v % 3 ? 1.0f : 0.0f, 1.0f};
        surface->mVertices[v].y = static_cast<float>(v % 7);
    }
    const auto colours = surface->mColors;
    const auto vertices = surface->mVertices;
    BEHAVIOR::gTeamCoverage.SetCount(0, 3);
    BEHAVIOR::gTeamCoverage.SetCount(1, 1);
    // The names are copied because the objects are deleted before the comparison.
    const std::string carName = race.Find("Car")->mName;
    const std::string rivalName = race.Find("Rival")->mName;
    const std::string gunName = race.Find("Gun")->mName;
    race.Find("Car")->mFlags["Minutes"] = 3;

    Stream();
    // A fatal assertion inside Stream returns only from Stream, so the test has to stop itself
    // here.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    for (const char* name : {"Car", "Rival", "Gun", "Bonus", "Pad"})
        TakeAway(name);
    // Teams and coverage are globals that host and client share in this process. Without clearing
    // them the checks below would pass on the host's leftovers.
    BEHAVIOR::ResetTeams();
    BEHAVIOR::gTeamCoverage.Clear();
    for (size_t v = 0; v < surface->mColors.size(); ++v)
    {
        // Neither 0.5 nor a height of 9 occurs in the host's pattern, so a match afterwards can
        // only come from the snapshot.
        surface->mColors[v] = {0.5f, 0.5f, 0.5f, 0.5f};
        surface->mVertices[v].y = 9.0f;
    }

    TakeDebugText();
    ASSERT_TRUE(NETWORK::ProcessWorldUpdate());
    EXPECT_EQ(BEHAVIOR::GetTeamCount(), 2);
    EXPECT_EQ(BEHAVIOR::GetTeamColor(0), (BEHAVIOR::TColor{1, 0, 0}));
    EXPECT_EQ(BEHAVIOR::GetTeamColor(1), (BEHAVIOR::TColor{0, 0, 1}));
    EXPECT_EQ(BEHAVIOR::gTeamCoverage.GetCount(0), 3);
    EXPECT_EQ(BEHAVIOR::gTeamCoverage.GetCount(1), 1);
    for (size_t v = 0; v < colours.size(); ++v)
    {
        // The tolerance is below one byte step, 1/255 or about 0.0039. Heights are compared
        // exactly, since they are not reduced to bytes.
        ASSERT_NEAR(surface->mColors[v].x, colours[v].x, 0.003f) << v;
        ASSERT_NEAR(surface->mColors[v].z, colours[v].z, 0.003f) << v;
        ASSERT_EQ(surface->mVertices[v].y, vertices[v].y) << v;
    }

    CWorldObject* car = race.Find("Car");
    CWorldObject* rival = race.Find("Rival");
    CWorldObject* gun = race.Find("Gun");
    ASSERT_NE(car, nullptr);
    ASSERT_NE(rival, nullptr);
    ASSERT_NE(gun, nullptr);
    EXPECT_NE(race.Find("Pad"), nullptr);
    EXPECT_EQ(car->mName, carName);
    EXPECT_EQ(gun->mName, gunName);
    // Team flags count from zero, so PlayerAssignTeam2 goes with 1.
    EXPECT_EQ(rival->mFlags["Team"], 1.0f);
    EXPECT_NE(rival->GetBehavior("PlayerAssignTeam2"), nullptr);
    EXPECT_NE(rival->GetBehavior("PlayerBehavior"), nullptr);
    // The round went on at the host while the snapshot streamed: the
    // client's clock starts that much later than the snapshot's three minutes.
    // Stream() steps both nodes by 0.025 s.
    const long frames = std::lround(client->SnapshotAge() / 0.025);
    EXPECT_GT(frames, 0);
    BEHAVIOR::SRoundClock expected{3.0f, 0.0f, 0.0f};
    // Counts down step by step, not in one subtraction, so that rounding builds up the same way
    // and the exact comparisons below hold.
    for (long i = 0; i < frames; ++i)
        BEHAVIOR::CountDown(expected, 0.025);
    EXPECT_EQ(car->mFlags["Minutes"], expected.minutes);
    EXPECT_EQ(car->mFlags["Seconds"], expected.seconds);
    EXPECT_EQ(car->mFlags["Milliseconds"], expected.milliseconds);
    EXPECT_NE(gun->GetBehavior("TurretAssignTeam2"), nullptr);
    // A bonus turret that starts in a team holds no shares of it: the
    // host's team still holds it on the client.
    CWorldObject* bonus = race.Find("Bonus");
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->mFlags["Team"], 1.0f);
    EXPECT_NE(bonus->GetBehavior("TurretAssignTeam2"), nullptr);
    EXPECT_EQ(bonus->GetBehavior("TurretAssignTeamNeutral"), nullptr);
    // The host gave this client its AI car.
    EXPECT_EQ(ID::CIDManager::Instance().GetLocalPlayerID(), ID::GetIDFromName(rivalName));
}

// The received paint map is written through the map's writers: the vertices
// it changes, and only those, are logged for the terrain and the minimap.
TEST_F(WorldUpdates, AReceivedPaintMapLogsTheVerticesItChanges)
{
    GRAPHICS::COHeightMap* surface = Surface();
    ASSERT_NE(surface, nullptr);
    const int si = surface->mSegmentsX, sk = surface->mSegmentsZ;
    ASSERT_TRUE(surface->HasVertex(si, sk));
    race.Find("Paint Map")->SetSendWorldUpdate("HeightmapNetUpdate");
    // Values the transfer carries exactly.
    for (size_t v = 0; v < surface->mColors.size(); ++v)
    {
        surface->mColors[v] = {0.0f, 0.0f, 0.0f, 0.0f};
        surface->mVertices[v].y = 1.0f;
    }
    Stream();
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // The client's map differs at two vertices (written straight, so that
    // only the receiver logs them).
    surface->mColors[surface->VertexIndex(0, 0)].x = 0.5f;
    surface->mVertices[surface->VertexIndex(si, sk)].y = 4.0f;
    std::uint64_t reader = surface->ChangeCursor();
    ASSERT_TRUE(NETWORK::ProcessWorldUpdate());
    std::vector<std::pair<int, int>> logged;
    surface->ForEachChange(reader, [&](const CORE::SHeightMapData::SVertexRange& r) {
        for (int i = r.i0; i <= r.i1; ++i)
            for (int k = r.k0; k <= r.k1; ++k)
                logged.emplace_back(i, k);
    });
    EXPECT_EQ(logged, (std::vector<std::pair<int, int>>{{0, 0}, {si, sk}}));
    EXPECT_EQ(surface->GetVertexColor(0, 0).x, 0.0f);
    EXPECT_EQ(surface->GetVertexHeight(si, sk), 1.0f);
}

TEST_F(WorldUpdates, MalformedSnapshotsFailCleanly)
{
    // Stream is not called here, so this node has never joined.
    race.mManager->mNetwork = client.get();
    // Not connected: nothing to apply.
    EXPECT_FALSE(NETWORK::ProcessWorldUpdate());

    // A world object naming an unknown behaviour id, template or no name is
    // skipped with a line; the rest of the snapshot still applies.
    CNetMessage header(NETWORK::MSG_WORLD_OBJECT);
    header.SetString(0, "Ghost");
    const unsigned char unknownId[2] = {0x7F, 0xFF};
    header.SetData(3, unknownId, 2);
    char kind = 0;
    TakeDebugText();
    EXPECT_EQ(NETWORK::ReceiveWorldObject(header, kind), nullptr);
    EXPECT_NE(TakeDebugText().find("unknown behaviour id"), std::string::npos);
    // An empty behaviour list is valid, which lets the message get as far as the template check.
    header.SetData(3, nullptr, 0);
    header.SetString(2, "NoSuchLook");
    EXPECT_EQ(NETWORK::ReceiveWorldObject(header, kind), nullptr);
    EXPECT_NE(TakeDebugText().find("unknown template"), std::string::npos);
    header.SetString(2, "Look");
    // NaN compares false with every number, so a simple range comparison may let it through; it
    // has to be refused explicitly.
    header.SetFloat(5, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(NETWORK::ReceiveWorldObject(header, kind), nullptr);
    header.SetFloat(5, 1.0f);
    header.SetS8(4, 0);
    CWorldObject* made = NETWORK::ReceiveWorldObject(header, kind);
    ASSERT_NE(made, nullptr);
    // A successful receive also links the object into the game world, so the level holds it from
    // here on.
    EXPECT_EQ(made->mParent, race.mLevel->mGameWorld);
    // Without its blob a receive function leaves the object as made.
    NETWORK::ReceiveRacerNetUpdate(made);
    EXPECT_EQ(made->mFlags.count("Team"), 0u);
}

TEST_F(WorldUpdates, AWorldBlobThatDoesNotAddUpFailsTheJoin)
{
    NETWORK::SWorldBlob nine;
    nine.cells.assign(8, 1);
    nine.colours.assign(24, 0.5f);
    NETWORK::TBytes nineTeams = NETWORK::WriteWorldBlob(nine);
    // Byte 12 is the low byte of the team count. With 16 more bytes, for one cell count and three
    // colours, the length of 160 fits nine teams exactly, so only the limit on teams can refuse
    // this blob.
    nineTeams[12] = 9;
    nineTeams.insert(nineTeams.end(), 16, 0);
    NETWORK::TBytes longer = NETWORK::WriteWorldBlob(nine);
    longer.push_back(0);
    NETWORK::TBytes shorter = NETWORK::WriteWorldBlob(nine);
    // Cuts off the last colour float, leaving 140 bytes where eight teams need 144.
    shorter.resize(shorter.size() - 4);
    const std::vector<NETWORK::TBytes> bad = {{}, {1, 2, 3}, nineTeams, longer, shorter};
    NETWORK::CNetwork::SSnapshotHooks hooks;
    // Stands in for the real snapshot: the level name, then every bad blob as a world state
    // update. The lambda refers to bad, which has to live until Stream has finished.
    hooks.send = [&] {
        CNetMessage level(NETWORK::MSG_LEVEL_NAME);
        level.SetS32(0, 1);
        // The length of 5 includes the closing zero.
        level.SetData(1, "Race", 5);
        host->SendMessage(level);
        for (const NETWORK::TBytes& blob : bad)
        {
            CNetMessage update(NETWORK::MSG_NET_UPDATE);
            update.SetS32(0, NETWORK::WorldStateId);
            update.SetData(1, blob.data(), static_cast<unsigned>(blob.size()));
            host->SendMessage(update);
        }
    };
    // Has to come before Stream, because the host sends its snapshot while the client joins.
    NETWORK::CNetwork::SetSnapshotHooks(hooks);
    Stream();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const int teamsBefore = BEHAVIOR::GetTeamCount();
    // One call for each blob sent; a refused blob must not be applied in part, which the unchanged
    // team count confirms.
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(NETWORK::ProcessWorldUpdate()) << i;
    EXPECT_EQ(BEHAVIOR::GetTeamCount(), teamsBefore);
    // None left: still no world.
    EXPECT_FALSE(NETWORK::ProcessWorldUpdate());
}

// A client rejoining from a network level still plays it while the host's
// level loads, and its cars carry the ids of the new session's: they take
// none of the join's messages, and the car the host gives is the client's.
TEST_F(WorldUpdates, TheLevelBeingLeftTakesNoneOfTheJoinsMessages)
{
    const std::uint32_t rivalId = ID::GetIDFromName(race.Find("Rival")->mName);
    Stream();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(client->Engine().HasMessage(static_cast<int>(rivalId), NETWORK::MSG_PLAYER_ASSIGNMENT));
    for (int i = 0; i < 3; ++i)
        race.Frame();
    EXPECT_TRUE(client->Engine().HasMessage(static_cast<int>(rivalId), NETWORK::MSG_PLAYER_ASSIGNMENT));

    for (const char* name : {"Car", "Rival", "Gun", "Bonus", "Pad"})
        TakeAway(name);
    ASSERT_TRUE(NETWORK::ProcessWorldUpdate());
    EXPECT_EQ(ID::CIDManager::Instance().GetLocalPlayerID(), rivalId);
}

namespace
{
// A client game that applies the snapshot it holds, as the game does.
struct CApplyingGame : CFakeGame
{
    bool ProcessWorldUpdate() override { return NETWORK::ProcessWorldUpdate(); }
};

BEHAVIOR::CTurretBehavior* TurretOf(CWorldObject* object, const char* behaviour)
{
    return object ? dynamic_cast<BEHAVIOR::CTurretBehavior*>(object->GetBehavior(behaviour)) : nullptr;
}

struct SHostileWorld
{
    const char* what;
    std::function<void(GAMEPLAY_TEST::CRoundTestLevel&)> spoil;
};

void PrintTo(const SHostileWorld& world, std::ostream* out)
{
    *out << world.what;
}

struct HostileWorlds : WorldUpdates, ::testing::WithParamInterface<SHostileWorld>
{
};
}

// A host's race with values no client can take: the client's join fails
// with the line the player sees, and it goes back to the menus.
TEST_P(HostileWorlds, FailTheJoin)
{
    GetParam().spoil(race);
    Stream();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    for (const char* name : {"Car", "Rival", "Gun", "Bonus", "Pad"})
        TakeAway(name);

    CApplyingGame applying;
    std::ostringstream lines;
    client->Engine().SetGame(&applying);
    client->Engine().SetDebugStream(lines);
    client->Engine().FinishedLoading(true);
    client->Engine().Update(0.025);
    EXPECT_NE(lines.str().find("Failed to process world update!"), std::string::npos) << lines.str();
    EXPECT_EQ(client->State(), NETWORK::SESSION_IDLE);
    EXPECT_EQ(applying.returnedToMenu, 1);
    client->Engine().SetGame(&clientGame);
    client->Engine().SetDebugStream(CBaseObject::sDebugOut);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostileWorlds,
    ::testing::Values(
        SHostileWorld{"a clock that is no number",
                      [](auto& r) { r.Find("Car")->mFlags["Minutes"] = std::numeric_limits<float>::quiet_NaN(); }},
        SHostileWorld{"a clock of 1e30 minutes", [](auto& r) { r.Find("Car")->mFlags["Minutes"] = 1e30f; }},
        SHostileWorld{"a round of -5 minutes", [](auto& r) { r.Find("Car")->mFlags["Minutes"] = -5.0f; }},
        SHostileWorld{"a world of no teams", [](auto&) { BEHAVIOR::SetTeamCount(0); }},
        SHostileWorld{"turret shares summing above 1",
                      [](auto& r) { TurretOf(r.Find("Gun"), "MainTurret")->SetAlignment({0.9f, 0.9f}); }},
        SHostileWorld{"a turret hit step that grows the shares",
                      [](auto& r) { TurretOf(r.Find("Gun"), "MainTurret")->SetHitRate(-3.0f); }},
        SHostileWorld{"a turret share that is no number",
                      [](auto& r) {
                          TurretOf(r.Find("Bonus"), "FireRateBonusTurret")
                              ->SetAlignment({std::numeric_limits<float>::quiet_NaN(), 0.0f});
                      }}),
    [](const ::testing::TestParamInfo<SHostileWorld>& info) { return "Case" + std::to_string(info.index); });
