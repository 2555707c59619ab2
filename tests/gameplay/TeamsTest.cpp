/*
 * Checks the global team tables: colours, painted vertex counts, collision groups and the
 * behaviours that put an object into a team. The fixture sets up three teams with two colours
 * before each test and resets the tables afterwards, because they outlive a single test. Repaint
 * moves a vertex from the team matching its old colour to the one matching its new colour, and the
 * leader is picked from those counts. Collision groups follow the physics engine's lifetime
 * instead and survive a team reset.
 */
#include "core/WorldObject.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/Teams.h"
#include "physics/PhysicsEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace BEHAVIOR;

namespace
{
const TColor Red(1, 0, 0), Blue(0, 0, 1);

class TeamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const TColor colors[] = {Red, Blue};
        SetUpTeams(3, colors, 2); // team 2 plays without a colour
    }
    void TearDown() override { ResetTeams(); }
};
}

TEST_F(TeamsTest, RepaintMovesVerticesBetweenTeamsWithSetColoursOnly)
{
    EXPECT_EQ(GetTeamCount(), 3);
    EXPECT_FALSE(IsTeamColorSet(2));
    // An unpainted vertex is (0, 0, 0): the unset colour of team 2 must not
    // match it, or painting would drive team 2 negative.
    gTeamCoverage.Repaint(TColor(0, 0, 0), Red);
    gTeamCoverage.Repaint(TColor(0, 0, 0), Red);
    // Both colours match team 0, so it loses one vertex and gains one, and its count stays at 2.
    gTeamCoverage.Repaint(Red, TColor(0.99f, 0.01f, 0.0f));
    EXPECT_EQ(gTeamCoverage.GetCount(0), 2);
    EXPECT_EQ(gTeamCoverage.GetCount(2), 0);

    gTeamCoverage.Repaint(Red, TColor(0.5f, 0.0f, 0.5f)); // between: nobody's
    EXPECT_EQ(gTeamCoverage.GetCount(0), 1);
    gTeamCoverage.Repaint(TColor(0.5f, 0.0f, 0.5f), TColor(0.0f, 0.0f, 0.97f)); // 0.03 away from blue
    EXPECT_EQ(gTeamCoverage.GetCount(1), 0);
    // 0.985 is 0.015 away from blue and matches, while 0.97 above did not. The old colour belonged
    // to no team, so no count drops.
    gTeamCoverage.Repaint(TColor(0.0f, 0.0f, 0.97f), TColor(0.0f, 0.0f, 0.985f));
    EXPECT_EQ(gTeamCoverage.GetCount(1), 1);

    // A colour given later (the first object's skin) takes part from then on.
    SetTeamColor(TColor(0, 1, 0), 2);
    SetTeamColor(TColor(1, 1, 1), 2); // fixed once set
    EXPECT_EQ(GetTeamColor(2), TColor(0, 1, 0));
    gTeamCoverage.Repaint(TColor(0, 0, 0), TColor(0, 1, 0));
    EXPECT_EQ(gTeamCoverage.GetCount(2), 1);
}

TEST_F(TeamsTest, IndexesAreCheckedAndTheCountNeverDrops)
{
    // The count becomes the highest index plus one: 5 gives 6, and adding 1 later does not lower
    // it. Indexes outside 0 to 7 are ignored.
    AddTeam(5);
    AddTeam(1);
    EXPECT_EQ(GetTeamCount(), 6);
    AddTeam(8);
    AddTeam(-1);
    EXPECT_EQ(GetTeamCount(), 6);

    for (int bad : {-1, 8, 9, 1000})
    {
        EXPECT_EQ(GetTeamColor(bad), NeutralColor) << bad;
        EXPECT_FALSE(IsTeamColorSet(bad));
        EXPECT_EQ(GetTeamID(bad), -1);
        EXPECT_EQ(GetTeamSkin(bad), nullptr);
        EXPECT_EQ(gTeamCoverage.GetCount(bad), 0);
        EXPECT_EQ(gTeamCoverage.GetPercent(bad), 0.0f);
        // Writes with a bad index must be dropped just as the reads above fall back to neutral
        // values.
        gTeamCoverage.SetCount(bad, 5);
        SetTeamColor(Red, bad);
    }
    // Without a paint map there is no share to give.
    gTeamCoverage.SetCount(0, 10);
    EXPECT_EQ(gTeamCoverage.GetPercent(0), 0.0f);
    // 10 of 40 vertices are a quarter.
    EXPECT_FLOAT_EQ(gTeamCoverage.GetShare(0, 40), 0.25f);

    CBaseObject car("car");
    EXPECT_EQ(TeamOf(&car), NoTeam);
    // 2.5e9 does not fit a 32-bit int, so the range has to be checked on the float, before any
    // conversion.
    for (float v : {-1.0f, 9.0f, 2.5e9f})
    {
        car.mFlags["Team"] = v;
        EXPECT_EQ(TeamOf(&car), NoTeam) << v;
    }
    car.mFlags["Team"] = 3.0f;
    EXPECT_EQ(TeamOf(&car), 3);
}

TEST_F(TeamsTest, LeaderIsTheLowestOfTheLargestShares)
{
    // With every count at zero all teams tie, and the lowest index wins; the tie at 4 below goes
    // to team 1 in the same way.
    EXPECT_EQ(gTeamCoverage.GetLeadingTeam(), 0);
    gTeamCoverage.SetCount(1, 4);
    gTeamCoverage.SetCount(2, 4);
    EXPECT_EQ(gTeamCoverage.GetLeadingTeam(), 1);
    gTeamCoverage.SetCount(2, 5);
    EXPECT_EQ(gTeamCoverage.GetLeadingTeam(), 2);
    ResetTeams();
    EXPECT_EQ(gTeamCoverage.GetCount(2), 0);
    EXPECT_EQ(GetTeamCount(), 0);
}

TEST_F(TeamsTest, CollisionGroupsBelongToThePhysicsEngineThatDrewThem)
{
    auto engine = std::make_unique<PHYSICS::CPhysicsEngine>("no-such-file.obt");
    // Starting at 7 makes this engine's groups easy to tell from those of the next one. A team
    // draws its group when first asked and keeps it, so asking again does not advance the counter.
    engine->mNextCollisionGroup = 7;
    const int red = GetTeamID(0);
    EXPECT_EQ(red, 7);
    EXPECT_EQ(GetTeamID(0), 7);
    EXPECT_EQ(GetTeamID(1), 8);
    ResetTeams(); // a level switch keeps them
    EXPECT_EQ(GetTeamID(0), 7);

    // A reload builds a new engine whose counter starts again.
    engine = std::make_unique<PHYSICS::CPhysicsEngine>("no-such-file.obt");
    // Groups are handed out in the order of asking, not by index: team 1 asks first and gets 1,
    // then team 0 gets 2. Keeping the old 7 and 8 could clash with groups the new engine gives to
    // others.
    EXPECT_EQ(GetTeamID(1), 1);
    EXPECT_EQ(GetTeamID(0), 2);
    engine.reset();
    // Without an engine there is no group, not even the one drawn before.
    EXPECT_EQ(GetTeamID(0), -1);
}

TEST_F(TeamsTest, AssignmentBehavioursRunOnceAndCheckTheirOwners)
{
    auto engine = std::make_unique<PHYSICS::CPhysicsEngine>("no-such-file.obt");
    CWorldObject car("Car", {});
    car.AddBehavior("PlayerAssignTeam5");
    car.Update();
    // PlayerAssignTeam5 means index 4, which also raises the team count from 3 to 5.
    EXPECT_EQ(TeamOf(&car), 4);
    EXPECT_EQ(GetTeamCount(), 5);
    // No skin: the team's colour becomes the neutral one of a bare object.
    EXPECT_EQ(GetTeamColor(4), NeutralColor);
    car.Update();
    EXPECT_EQ(car.GetBehavior("PlayerAssignTeam5"), nullptr);

    CWorldObject turret("Turret", {});
    turret.AddBehavior("TurretAssignTeamNeutral");
    turret.Update();
    EXPECT_EQ(TeamOf(&turret), NoTeam);
    EXPECT_EQ(GetTeamCount(), 5);

    CBaseObject notAnObject("plain");
    // Clones are run so that the registry's shared prototypes are not marked as finished.
    std::unique_ptr<CBehavior> player(GetBehavior("PlayerAssignTeam1")->Clone());
    std::unique_ptr<CBehavior> turretTeam(GetBehavior("TurretAssignTeam1")->Clone());
    player->Execute(&notAnObject);
    turretTeam->Execute(nullptr);
    // count is used because operator[] would itself create the flag.
    EXPECT_EQ(notAnObject.mFlags.count("Team"), 0u);
}
