/*
 * Checks how ids are written as hex, handed out, registered and dropped, and how cars pass between
 * local, AI and network drivers. Most tests use the fixture's own CIDManager and cars, while the
 * test of destroyed objects needs the shared instance. After a reset, player ids start at 4 and
 * other ids at 12. AcquireID appends the id to the object's name as eight hex digits, which is why
 * expected lines hold names such as AI200000006. Changes of driver are checked through the tables,
 * the behaviours on the car and the printed line.
 */
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/Behavior.h"
#include "input/Input.h"
#include "platform/base/Random.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Skips behaviours marked mRemoved, which can still be in the car's list after a change of driver.
int CountBehaviors(const CWorldObject& car, const std::string& name)
{
    int n = 0;
    for (const BEHAVIOR::CBehavior* b : car.Behaviors())
        if (b->mName == name && !b->mRemoved)
            ++n;
    return n;
}

class IdManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { TakeDebugText(); }

    // The returned pointer stays valid as mCars grows, because only the unique_ptrs move, not the
    // cars. A null behavior adds none.
    CWorldObject* Car(const std::string& name, const char* behavior)
    {
        mCars.push_back(std::make_unique<CWorldObject>(name, MATH::SVector3<float>()));
        if (behavior)
            mCars.back()->AddBehavior(behavior);
        return mCars.back().get();
    }

    // Holds plain pointers to the cars, and a destroyed car unregisters at the shared instance,
    // not here. The cars must therefore live as long as a test uses mIds, which mCars sees to.
    ID::CIDManager mIds;
    std::vector<std::unique_ptr<CWorldObject>> mCars;
};
}

TEST(IdText, HexDigitsInAndOut)
{
    EXPECT_EQ(ID::IDToHex(0), "00000000");
    EXPECT_EQ(ID::IDToHex(0xDEADBEEF), "DEADBEEF");
    EXPECT_EQ(ID::IDToHex(12), "0000000C");
    std::string name = "Car";
    ID::AppendID(name, 0x1A);
    EXPECT_EQ(name, "Car0000001A");

    struct SCase { const char* text; std::uint32_t id; };
    // Eight upper-case hex digits are needed at the start, and anything after them is ignored. The
    // rest gives 0, the value for no id. A bare strtoul would take the lower-case digit and the
    // minus sign.
    for (const SCase& c : {SCase{"0000000C", 12}, SCase{"FFFFFFFF", 0xFFFFFFFF}, SCase{"0000000Cxyz", 12},
                           SCase{"0000000c", 0}, SCase{"0000000", 0}, SCase{"", 0}, SCase{"000G0001", 0},
                           SCase{"-0000001", 0}})
        EXPECT_EQ(ID::HexToID(c.text), c.id) << c.text;

    // Here the last eight characters count: Turret0000000C ends in 0000000C, which is 12. 1234567
    // is one digit short.
    for (const SCase& c : {SCase{"Turret0000000C", 12}, SCase{"Car", 0}, SCase{"1234567", 0},
                           SCase{"Car0000000c", 0}, SCase{"0000000C", 12}})
        EXPECT_EQ(ID::GetIDFromName(c.text), c.id) << c.text;
    EXPECT_EQ(ID::IDSuffix("short"), "00000000");
}

TEST_F(IdManagerTest, IdsAfterAResetAndRegisteredOnesMoveTheCounter)
{
    CWorldObject* a = Car("A", nullptr);
    // Uses up an id before the Reset, so that the turret's 12 below shows the counter went back.
    mIds.AcquireID(a, ID::ID_OTHER);
    mIds.Reset();
    EXPECT_EQ(mIds.AcquireID(Car("Local", nullptr), ID::ID_LOCAL_PLAYER), 4u);
    EXPECT_EQ(mIds.AcquireID(Car("AI1", nullptr), ID::ID_AI_PLAYER), 5u);
    EXPECT_EQ(mIds.AcquireID(Car("Net", nullptr), ID::ID_NETWORK_PLAYER), 6u);
    CWorldObject* turret = Car("Turret", nullptr);
    // Players and other objects draw from separate runs of ids: three players were added, yet the
    // first turret still gets 12.
    EXPECT_EQ(mIds.AcquireID(turret, ID::ID_TURRET), 12u);
    EXPECT_EQ(mIds.AcquireID(Car("Shot", nullptr), ID::ID_OTHER), 13u);
    EXPECT_EQ(turret->mName, "Turret0000000C");
    EXPECT_TRUE(mIds.IsTurret(12));
    EXPECT_TRUE(mIds.IsLocalPlayer(4));
    EXPECT_TRUE(mIds.IsAIPlayer(5));
    EXPECT_TRUE(mIds.IsNetworkPlayer(6));
    EXPECT_EQ(mIds.GetPlayerCount(), 3);
    EXPECT_EQ(mIds.GetPlayer(5)->mName, "AI100000005");
    // Three players have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(mIds.GetPlayerByIndex(3), nullptr);
    EXPECT_EQ(mIds.GetPlayerIndex(99), -1);

    CWorldObject* remote = Car("Remote", nullptr);
    EXPECT_TRUE(mIds.RegisterID(remote, 20, ID::ID_OTHER));
    EXPECT_EQ(remote->mName, "Remote") << "RegisterID leaves the name";
    // The counter stood at 14. Registering 20 moved it to 21, so a later local id can't collide
    // with the registered one.
    EXPECT_EQ(mIds.AcquireID(Car("Next", nullptr), ID::ID_OTHER), 21u);

    mIds.Reset();
    EXPECT_EQ(mIds.GetPlayerCount(), 0);
    EXPECT_EQ(mIds.GetLocalPlayer(), nullptr);
    EXPECT_FALSE(mIds.IsTurret(12));
    EXPECT_EQ(mIds.AcquireID(Car("Again", nullptr), ID::ID_AI_PLAYER), 4u);
    EXPECT_EQ(mIds.AcquireID(Car("Obj", nullptr), ID::ID_OTHER), 12u);
}

TEST_F(IdManagerTest, RegisterIDRefusesWhatWouldCorruptTheTables)
{
    CWorldObject* turret = Car("Turret", nullptr);
    ASSERT_TRUE(mIds.RegisterID(turret, 30, ID::ID_TURRET));
    EXPECT_TRUE(mIds.IsTurret(30)) << "found by its registered id, name or not";
    ASSERT_TRUE(mIds.RegisterID(Car("P", nullptr), 7, ID::ID_AI_PLAYER));
    const std::uint32_t next = mIds.GetNextID();

    struct SCase { std::uint32_t id; int kind; const char* why; };
    // An accepted id moves the counter to one above it, which for 0xFFFFFFFF would wrap to 0, the
    // value for no id. Player ids run from 4 to 11, so 12 and 0x8000 are refused for players.
    for (const SCase& c : {SCase{30, ID::ID_OTHER, "a turret's id"}, SCase{7, ID::ID_NETWORK_PLAYER, "a player's id"},
                           SCase{0, ID::ID_OTHER, "no id"}, SCase{3, ID::ID_OTHER, "reserved by the network"},
                           SCase{1, ID::ID_TURRET, "reserved by the network"},
                           SCase{0xFFFFFFFF, ID::ID_OTHER, "would wrap the counter"},
                           SCase{12, ID::ID_AI_PLAYER, "not a player id"},
                           SCase{0x8000, ID::ID_LOCAL_PLAYER, "not a player id"}})
    {
        CWorldObject* obj = Car("X", nullptr);
        EXPECT_FALSE(mIds.RegisterIDAndName(obj, c.id, c.kind)) << c.why;
        // An unchanged name shows that the id is checked before the object is renamed.
        EXPECT_EQ(obj->mName, "X") << c.why;
    }
    EXPECT_EQ(mIds.GetNextID(), next);
    EXPECT_EQ(mIds.GetPlayerCount(), 1);
    EXPECT_EQ(mIds.GetLocalPlayer(), nullptr);

    // The highest id that can be registered. It leaves the counter at 0xFFFFFFFF, which AcquireID
    // doesn't hand out.
    EXPECT_TRUE(mIds.RegisterID(Car("Last", nullptr), 0xFFFFFFFE, ID::ID_OTHER));
    EXPECT_EQ(mIds.AcquireID(Car("Over", nullptr), ID::ID_OTHER), 0u) << "no id left, none wrapped to 0";
}

TEST_F(IdManagerTest, AFullPlayerTableRefusesAndReports)
{
    // Eight players use up ids 4 to 11. The next number, 12, belongs to the other objects.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mIds.AcquireID(Car("P", nullptr), ID::ID_AI_PLAYER), 4u + i);
    TakeDebugText();
    CWorldObject* ninth = Car("Ninth", nullptr);
    EXPECT_EQ(mIds.AcquireID(ninth, ID::ID_AI_PLAYER), 0u);
    EXPECT_EQ(ninth->mName, "Ninth");
    EXPECT_NE(TakeDebugText().find("full"), std::string::npos);
    EXPECT_EQ(mIds.GetPlayerCount(), 8);
    EXPECT_FALSE(mIds.IsAIPlayer(12));
}

TEST_F(IdManagerTest, ADestroyedWorldObjectLeavesEveryTable)
{
    // The shared instance: world objects unregister themselves there.
    ID::CIDManager& ids = ID::CIDManager::Instance();
    // The shared instance outlives the test, so it is emptied here and again at the end.
    ids.Reset();
    auto* local = new CWorldObject("Local", MATH::SVector3<float>());
    auto* ai = new CWorldObject("AI", MATH::SVector3<float>());
    auto* turret = new CWorldObject("Turret", MATH::SVector3<float>());
    ids.AcquireID(local, ID::ID_LOCAL_PLAYER);
    ids.AcquireID(ai, ID::ID_AI_PLAYER);
    ids.AcquireID(turret, ID::ID_TURRET);
    delete local;
    delete ai;
    delete turret;
    EXPECT_EQ(ids.GetLocalPlayer(), nullptr);
    EXPECT_EQ(ids.GetPlayer(4), nullptr);
    EXPECT_EQ(ids.GetPlayerByIndex(1), nullptr);
    EXPECT_FALSE(ids.IsAIPlayer(5));
    EXPECT_FALSE(ids.IsTurret(12));
    TakeDebugText();
    EXPECT_EQ(ids.AssignAIPlayerToPeer(), nullptr);
    // Id 5 was the deleted AI car; had its pointer stayed in a table, this call could reach freed
    // memory.
    ids.SetLocalPlayer(5);
    ids.Reset();
}

TEST_F(IdManagerTest, UnknownIdsAreIgnoredWithALine)
{
    CWorldObject* local = Car("Local", "PlayerBehavior");
    mIds.AcquireID(local, ID::ID_LOCAL_PLAYER);
    TakeDebugText();
    // 77 is 4D in hex, the form in which the lines print it.
    EXPECT_EQ(mIds.MakeNetworkPlayer(77), nullptr);
    mIds.MakeAIPlayer(77);
    mIds.SetLocalPlayer(77);
    const std::string text = TakeDebugText();
    EXPECT_NE(text.find("No AI player has id 0000004D"), std::string::npos) << text;
    EXPECT_NE(text.find("No network player has id 0000004D"), std::string::npos) << text;
    EXPECT_NE(text.find("No car has id 0000004D"), std::string::npos) << text;
    EXPECT_EQ(mIds.GetLocalPlayer(), local) << "the local player stays";
    EXPECT_EQ(CountBehaviors(*local, "PlayerBehavior"), 1);
    EXPECT_EQ(CountBehaviors(*local, "EasyAI"), 0);
}

TEST_F(IdManagerTest, PeersTakeOverAICarsAndGiveThemBack)
{
    CWorldObject* local = Car("Local", "PlayerBehavior");
    CWorldObject* ai1 = Car("AI1", "EasyAI");
    CWorldObject* ai2 = Car("AI2", "EasyAI");
    mIds.AcquireID(local, ID::ID_LOCAL_PLAYER);
    mIds.AcquireID(ai1, ID::ID_AI_PLAYER);
    mIds.AcquireID(ai2, ID::ID_AI_PLAYER);

    ID::CIDManager empty;
    EXPECT_EQ(empty.AssignAIPlayerToPeer(), nullptr);
    EXPECT_EQ(TakeDebugText(), "") << "nothing printed without AI cars";

    PLATFORM::Srand(1); // first draw 41: 41 % 2 picks the second AI car
    CWorldObject* taken = mIds.AssignAIPlayerToPeer();
    ASSERT_EQ(taken, ai2);
    EXPECT_EQ(TakeDebugText(), "AI200000006 is now a network player\n");
    EXPECT_TRUE(mIds.IsNetworkPlayer(6));
    EXPECT_FALSE(mIds.IsAIPlayer(6));
    EXPECT_EQ(CountBehaviors(*ai2, "EasyAI"), 0);
    // A peer's car runs the same PlayerBehavior as the local car, in place of its AI.
    EXPECT_EQ(CountBehaviors(*ai2, "PlayerBehavior"), 1);

    // The host loses the peer: the car is an AI car again.
    mIds.MakeAIPlayer(6);
    EXPECT_EQ(TakeDebugText(), "AI200000006 is now an Easy AI\n");
    EXPECT_EQ(CountBehaviors(*ai2, "PlayerBehavior"), 0);
    EXPECT_EQ(CountBehaviors(*ai2, "EasyAI"), 1);

    // A client loses the host: every network car becomes AI, the local car
    // keeps exactly one driver behaviour.
    mIds.MakeNetworkPlayer(5);
    mIds.MakeNetworkPlayer(6);
    TakeDebugText();
    mIds.ReleaseNetworkPlayers();
    EXPECT_EQ(TakeDebugText(), "AI100000005 is now an Easy AI\nAI200000006 is now an Easy AI\n");
    EXPECT_TRUE(mIds.IsAIPlayer(5) && mIds.IsAIPlayer(6));
    EXPECT_EQ(CountBehaviors(*local, "PlayerBehavior"), 1);
    EXPECT_EQ(CountBehaviors(*local, "EasyAI"), 0);
}

TEST_F(IdManagerTest, SetLocalPlayerMovesTheDriverAndTheRoundTime)
{
    CWorldObject* local = Car("Local", "PlayerBehavior");
    local->AddBehavior("RoundTimer");
    // The round time is kept in the car's flags, not in RoundTimer alone, so these three have to
    // go along to the new local car.
    local->mFlags["Minutes"] = 2.0f;
    local->mFlags["Seconds"] = 30.0f;
    local->mFlags["Milliseconds"] = 500.0f;
    CWorldObject* ai = Car("AI", "EasyAI");
    mIds.AcquireID(local, ID::ID_LOCAL_PLAYER);
    mIds.AcquireID(ai, ID::ID_AI_PLAYER);
    TakeDebugText();

    mIds.SetLocalPlayer(4);
    EXPECT_EQ(TakeDebugText(), "") << "the current local id changes nothing";

    mIds.SetLocalPlayer(5);
    // The old local car turns into an AI car first. The new one is reported as a network player on
    // the way, but the checks below find it local and not in the network table.
    EXPECT_EQ(TakeDebugText(), "Local00000004 is now an Easy AI\nAI00000005 is now a network player\n");
    EXPECT_EQ(mIds.GetLocalPlayer(), ai);
    EXPECT_TRUE(mIds.IsLocalPlayer(5));
    EXPECT_TRUE(mIds.IsAIPlayer(4));
    EXPECT_FALSE(mIds.IsNetworkPlayer(5));
    EXPECT_EQ(CountBehaviors(*ai, "PlayerBehavior"), 1);
    EXPECT_EQ(CountBehaviors(*ai, "RoundTimer"), 1);
    EXPECT_EQ(CountBehaviors(*ai, "EasyAI"), 0);
    EXPECT_EQ(CountBehaviors(*local, "PlayerBehavior"), 0);
    EXPECT_EQ(CountBehaviors(*local, "RoundTimer"), 0);
    EXPECT_EQ(CountBehaviors(*local, "EasyAI"), 1);
    EXPECT_EQ(ai->mFlags["Minutes"], 2.0f);
    EXPECT_EQ(ai->mFlags["Seconds"], 30.0f);
    EXPECT_EQ(ai->mFlags["Milliseconds"], 500.0f);
}

TEST_F(IdManagerTest, APeerTakingACarGetsItsNetworkInputSourceOnce)
{
    // The engine below can take over the global Instance, so the old pointer is kept and put back
    // once that engine is destroyed.
    INPUT::CInputEngine* old = INPUT::CInputEngine::Instance;
    {
        INPUT::CInputEngine engine;
        mIds.AcquireID(Car("AI", "EasyAI"), ID::ID_AI_PLAYER);
        // With a single AI car the random pick has only one outcome, id 4.
        ASSERT_NE(mIds.AssignAIPlayerToPeer(), nullptr);
        EXPECT_NE(dynamic_cast<INPUT::CVirtualInput*>(engine.FindSource("NetInput00000004")), nullptr);
        // The peer times out and another takes the same car.
        mIds.MakeAIPlayer(4);
        ASSERT_NE(mIds.AssignAIPlayerToPeer(), nullptr);
        int sources = 0;
        // FindSource would give one match and hide a second, so the list is walked and every
        // source of that name counted.
        for (CBaseObject* c = engine.Sources()->mChild; c; c = c->mNext)
            sources += c->mName == "NetInput00000004";
        EXPECT_EQ(sources, 1);
    }
    INPUT::CInputEngine::Instance = old;
}
