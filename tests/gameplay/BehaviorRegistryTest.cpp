/*
 * Checks the behaviour registry against a fixed table in which a row's index is the id expected
 * for its key. The shared registry returned by gBehaviorRegistry() serves the tests that only look
 * up, clone or shut down, while those that register or replace entries work on a local
 * CBehaviorRegistry, so their changes stay out of the shared one. Prototypes are fetched anew in
 * each test, and no prototype pointer is held across the shutdown. The last test leaves lookup
 * aside and follows one behaviour through Execute.
 */
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/PowerupBehavior.h"
#include "gameplay/Teams.h"

#include "core/BaseObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>

namespace
{
// One expected registration. The id is not stored but follows from the position, so a row inserted
// in the middle shifts every later id: "EasyAI" is row 47 and "MenuItem" row 70, numbers that
// tests below also use literally.
struct SRow
{
    const char* key;
    int priority;
};

// The wire ids: position in this table. They must never change.
const SRow kRows[] = {
    {"LocalPlayerGetID", 0}, {"AIPlayerGetID", 0}, {"TurretAcquireID", 0}, {"GetID", 0},
    {"PlayerFlagsInit", 0}, {"PlayerBehavior", 0}, {"RoundTimer", 0},
    {"PlayerAssignTeam1", 167}, {"TurretAssignTeam1", 167}, {"PercentTeam1", 0},
    {"PlayerAssignTeam2", 167}, {"TurretAssignTeam2", 167}, {"PercentTeam2", 0},
    {"PlayerAssignTeam3", 167}, {"TurretAssignTeam3", 167}, {"PercentTeam3", 0},
    {"PlayerAssignTeam4", 167}, {"TurretAssignTeam4", 167}, {"PercentTeam4", 0},
    {"PlayerAssignTeam5", 167}, {"TurretAssignTeam5", 167}, {"PercentTeam5", 0},
    {"PlayerAssignTeam6", 167}, {"TurretAssignTeam6", 167}, {"PercentTeam6", 0},
    {"PlayerAssignTeam7", 167}, {"TurretAssignTeam7", 167}, {"PercentTeam7", 0},
    {"PlayerAssignTeam8", 167}, {"TurretAssignTeam8", 167}, {"PercentTeam8", 0},
    {"TurretAssignTeamNeutral", 167}, {"PaintBehavior", 10}, {"PaintSplatBehavior", 10},
    {"SplashModel", 0}, {"FlareBehavior", 10}, {"TurretShotBehavior", 10}, {"MainTurret", -1},
    {"FireRateBonusTurret", -1}, {"NumShotsBonusTurret", -1}, {"RefillTankPowerup", 0},
    {"SpeedBoostPowerup", 0}, {"ShotgunPowerup", 0}, {"RainPowerup", 0}, {"FlarePowerup", 0},
    {"InfinitePaintPowerup", 0}, {"LevelInit", 0}, {"EasyAI", 0}, {"MagneticGround", 0},
    {"AutoRight", 0}, {"Shadowing", 0}, {"MaintainEdgeBufferLapCounter", 0},
    {"MaintainLapCountBuffer", 0}, {"MaintainRelativePosition", 0}, {"AttachPlayerToLapCounter", 0},
    {"AttachPlayerToHudTimer", 0}, {"AttachPlayerToCurrentNozzle", 0}, {"AttachPlayerToRoundTimer", 0},
    {"AttachLapTimerToLapCounter", 0}, {"MaintainLapTimerBuffer", 0}, {"MaintainPaintMeterBuffer", 0},
    {"PaintMeter", 0}, {"HUDScaleImage", 0}, {"MainMenuInput", 0}, {"MainMenuInit", 2},
    {"ZembraSplashFade", 0}, {"ZembraSplashFade2", 0}, {"ZembraSplashFade3", 0},
    {"StartTextFlash", 0}, {"MainMenuButton", 0}, {"MenuItem", 1}, {"TextMenuItem", 1},
    {"MenuSelector", 0},
};
}

TEST(BehaviorRegistry, HoldsEveryKeyWithItsFixedIdAndPriority)
{
    const BEHAVIOR::CBehaviorRegistry& r = BEHAVIOR::gBehaviorRegistry();
    // The literal count catches a key dropped from both the table and the registry, which the
    // comparison on the next line would let pass.
    ASSERT_EQ(std::size(kRows), 73u);
    EXPECT_EQ(r.Count(), std::size(kRows));
    std::set<std::string> keys;
    for (std::uint16_t id = 0; id < std::size(kRows); ++id)
    {
        const SRow& row = kRows[id];
        // insert() reports false in second when the key is already in the set, so a key listed
        // twice in the table fails here.
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        EXPECT_EQ(BEHAVIOR::GetBehaviorID(row.key), id) << row.key;
        EXPECT_EQ(r.NameOfID(id), row.key);
        BEHAVIOR::CBehavior* proto = BEHAVIOR::GetBehaviorByID(id);
        ASSERT_NE(proto, nullptr) << id;
        // Lookup by id and lookup by key must give the very same object, not two equal copies.
        EXPECT_EQ(proto, BEHAVIOR::GetBehavior(row.key));
        EXPECT_EQ(proto->mName, row.key);
        EXPECT_EQ(proto->mPriority, row.priority) << row.key;
        EXPECT_FALSE(proto->mRemoved);
    }
}

TEST(BehaviorRegistry, ClonesKeepClassAndFieldsOfTheirPrototype)
{
    for (std::uint16_t id = 0; id < std::size(kRows); ++id)
    {
        BEHAVIOR::CBehavior* proto = BEHAVIOR::GetBehaviorByID(id);
        ASSERT_NE(proto, nullptr);
        // The caller owns what Clone() returns, hence the unique_ptr; the prototype itself stays
        // with the registry.
        std::unique_ptr<BEHAVIOR::CBehavior> clone(proto->Clone());
        // typeid of the dereferenced pointers compares the dynamic classes, so a derived class
        // that inherits its base's Clone() and comes back as the base fails here.
        EXPECT_EQ(typeid(*clone), typeid(*proto)) << proto->mName;
        EXPECT_EQ(clone->mName, proto->mName);
        EXPECT_EQ(clone->mPriority, proto->mPriority);
        EXPECT_EQ(clone->mStateFunc, proto->mStateFunc);
    }
    // Classes and extra arguments where the list gives them.
    struct SIndexed { const char* key; int index; };
    // Team indices start at zero: "PlayerAssignTeam1" carries 0 and "TurretAssignTeam3" carries 2.
    // Neutral is expressed as MaxTeams.
    for (const SIndexed& c : {SIndexed{"PlayerAssignTeam1", 0}, SIndexed{"TurretAssignTeam3", 2},
                              SIndexed{"TurretAssignTeamNeutral", BEHAVIOR::MaxTeams}})
    {
        auto* team = dynamic_cast<BEHAVIOR::CTeamBehavior*>(BEHAVIOR::GetBehavior(c.key));
        ASSERT_NE(team, nullptr) << c.key;
        EXPECT_EQ(team->mTeam, c.index) << c.key;
        std::unique_ptr<BEHAVIOR::CBehavior> clone(team->Clone());
        EXPECT_EQ(static_cast<BEHAVIOR::CTeamBehavior*>(clone.get())->mTeam, c.index);
    }
    auto* pad = dynamic_cast<BEHAVIOR::CPowerupBehavior*>(BEHAVIOR::GetBehavior("InfinitePaintPowerup"));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetKind(), 7);
    EXPECT_NE(dynamic_cast<BEHAVIOR::CDriverBehavior*>(BEHAVIOR::GetBehavior("PlayerBehavior")), nullptr);
    EXPECT_NE(dynamic_cast<BEHAVIOR::CPaintBehavior*>(BEHAVIOR::GetBehavior("FlareBehavior")), nullptr);
}

TEST(BehaviorRegistry, UnknownKeysAndIdsFindNothingAndAddNothing)
{
    // Taken before the failing lookups so that an entry added by any of them shows up as a
    // difference at the end.
    const size_t before = BEHAVIOR::gBehaviorRegistry().Count();
    EXPECT_EQ(BEHAVIOR::GetBehavior("NoSuchBehavior"), nullptr);
    EXPECT_EQ(BEHAVIOR::GetBehaviorID("NoSuchBehavior"), BEHAVIOR::InvalidBehaviorID);
    EXPECT_EQ(BEHAVIOR::GetBehaviorID(""), BEHAVIOR::InvalidBehaviorID);
    // 73 is the first id past the table, whose last row is 72.
    for (std::uint16_t id : {std::uint16_t(73), std::uint16_t(1000), BEHAVIOR::InvalidBehaviorID})
        EXPECT_EQ(BEHAVIOR::GetBehaviorByID(id), nullptr) << id;
    EXPECT_EQ(BEHAVIOR::gBehaviorRegistry().Count(), before);
    EXPECT_EQ(BEHAVIOR::GetBehaviorByID(73), nullptr) << "the failed lookups registered nothing";
}

TEST(BehaviorRegistry, RefusesADuplicateKey)
{
    BEHAVIOR::CBehaviorRegistry r;
    BEHAVIOR::CBehavior* original = r.Find("EasyAI");
    // The different priority makes no difference: the key alone decides, and the first
    // registration stays in place.
    EXPECT_FALSE(r.Register("EasyAI", new BEHAVIOR::CBehavior("EasyAI", nullptr, 5)));
    EXPECT_EQ(r.Find("EasyAI"), original);
    EXPECT_EQ(r.FindID("EasyAI"), 47);
    EXPECT_EQ(r.Count(), 73u);
    EXPECT_TRUE(r.Register("Extra", new BEHAVIOR::CBehavior("Extra", nullptr, 5)));
    // The refused attempt used up no id, so the next new key gets 73, directly after the last
    // built-in one.
    EXPECT_EQ(r.FindID("Extra"), 73);
}

TEST(BehaviorRegistry, ReplaceKeepsTheIdAndRefusesAnUnknownKey)
{
    BEHAVIOR::CBehaviorRegistry r;
    auto* replacement = new BEHAVIOR::CBehavior("MenuItem", nullptr, 1);
    EXPECT_TRUE(r.Replace("MenuItem", replacement));
    EXPECT_EQ(r.Find("MenuItem"), replacement);
    EXPECT_EQ(r.FindID("MenuItem"), 70);
    // An unknown key is not registered as a fallback; the count below stays at 73.
    EXPECT_FALSE(r.Replace("NoSuchBehavior", new BEHAVIOR::CBehavior("NoSuchBehavior", nullptr, 0)));
    EXPECT_EQ(r.Count(), 73u);
}

TEST(BehaviorRegistry, ShutdownFreesThePrototypesAndALaterUseRebuilds)
{
    BEHAVIOR::gBehaviorRegistry();
    BEHAVIOR::ShutdownBehaviorRegistry();
    // The second call in a row checks that shutting down an already empty registry is harmless.
    BEHAVIOR::ShutdownBehaviorRegistry();
    // The last key getting id 72 again shows that the rebuild registers the list in the same
    // order.
    EXPECT_EQ(BEHAVIOR::GetBehaviorID("MenuSelector"), 72);
}

TEST(Behavior, ExecuteRunsTheStateFunctionUntilItClearsItself)
{
    // Static so that the lambda can use it without a capture; only a captureless lambda converts
    // to the plain function pointer stored in mStateFunc.
    static int calls;
    // Reset because a static keeps its value if the test is repeated in one process.
    calls = 0;
    BEHAVIOR::TBehaviorFunc once = [](BEHAVIOR::CBehavior* self, CBaseObject* owner) {
        ++calls;
        owner->mFlags["ran"] = 1.0f;
        self->mStateFunc = nullptr;
    };
    BEHAVIOR::CBehavior b("Once", once, 3);
    CBaseObject owner("owner");
    b.Execute(&owner);
    // The first run cleared mStateFunc, so this one calls nothing and the count stays at 1.
    b.Execute(&owner);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owner.mFlags["ran"], 1.0f);

    // A prototype without a state function is executed without effect.
    std::unique_ptr<BEHAVIOR::CBehavior> idle(BEHAVIOR::GetBehavior("MainTurret")->Clone());
    idle->Execute(&owner);
    // A null owner is covered here only for a behaviour without a state function; the function
    // above dereferences its owner.
    idle->Execute(nullptr);
    EXPECT_EQ(owner.mFlags.size(), 1u);
}
