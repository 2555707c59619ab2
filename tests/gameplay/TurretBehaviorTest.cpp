#include "gameplay/MainTurretBehavior.h"
#include "gameplay/Teams.h"
#include "gameplay/TurretBehavior.h"
#include "physics/RigidBody.h"
#include "tests/gameplay/GameplayTestSupport.h"
#include "tests/gameplay/RoundTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BEHAVIOR;
using GAMEPLAY_TEST::CFakeNetworkLink;
using GAMEPLAY_TEST::CRoundTestLevel;
using GAMEPLAY_TEST::Message;
using GAMEPLAY_TEST::WorldObjectLine;
using V3 = MATH::SVector3<float>;

namespace
{
std::uint32_t IdOf(const CBaseObject* o)
{
    return ID::GetIDFromName(o->mName);
}

// A paint shot of a team touching the turret this frame.
void HitBy(CWorldObject& turret, CWorldObject& shot)
{
    turret.mPhysicsObject->mBody->mContacts = {&shot};
}

// A main turret of team 1 (index 0) at (0, 20, 0).
std::string RedGun()
{
    return WorldObjectLine("Gun", "0,20,0", "Turret", "TurretAcquireID/TurretAssignTeam1/MainTurret");
}

CMainTurretBehavior* MainOf(CWorldObject* turret)
{
    return dynamic_cast<CMainTurretBehavior*>(turret->GetBehavior("MainTurret"));
}
}

TEST(TurretBehavior, PaintOfOneTeamTakesANeutralTurretWithABurstAndTellsTheClients)
{
    CRoundTestLevel race(WorldObjectLine("Turret", "0,20,0", "Turret",
                                         "TurretAcquireID/TurretAssignTeamNeutral/FireRateBonusTurret"));
    ASSERT_TRUE(race.Loaded());
    CFakeNetworkLink host(CORE::TNetworkRole::Host);
    race.Frame();
    CWorldObject* turret = race.Find("Turret");
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(turret->mPhysicsObject, nullptr);
    EXPECT_EQ(TeamOf(turret), NoTeam);
    CWorldObject shot("PaintShot", {});
    shot.mFlags["Team"] = 1.0f;
    for (int hit = 1; hit < 35; ++hit)
    {
        HitBy(*turret, shot);
        race.Frame();
    }
    EXPECT_EQ(TeamOf(turret), NoTeam) << "34 hits are not enough";
    TakeDebugText();
    HitBy(*turret, shot);
    race.Frame();
    EXPECT_EQ(TeamOf(turret), 1);
    EXPECT_NE(TakeDebugText().find(turret->mName + " switched to Team 1"), std::string::npos);
    EXPECT_EQ(race.CountNamed("PaintTurretShot"), TURRET_SWITCH_BURST);
    EXPECT_EQ(host.CountSent(CORE::MSG_TURRET_PAINT_HIT), 35);
    ASSERT_EQ(host.CountSent(CORE::MSG_TURRET_TEAM), 1);
    EXPECT_EQ(host.LastSent(CORE::MSG_TURRET_TEAM)->Id(0), IdOf(turret));
    EXPECT_EQ(host.LastSent(CORE::MSG_TURRET_TEAM)->Int(1), 1);
    EXPECT_EQ(gTurretBonusCounts.Count(1, BONUS_FIRE_RATE), 1);

    // Shots whose team is no team slot count for nothing at all.
    const std::vector<float> before = FindTurretBehavior(turret)->GetAlignment();
    for (float bad : {9.0f, -1.0f, 8.0f, NAN})
    {
        shot.mFlags["Team"] = bad;
        HitBy(*turret, shot);
        race.Frame();
    }
    EXPECT_EQ(FindTurretBehavior(turret)->GetAlignment(), before);
    EXPECT_EQ(host.CountSent(CORE::MSG_TURRET_PAINT_HIT), 35);
}

TEST(TurretBehavior, AClientFollowsTheHostsHitsSwitchesAndBurstShots)
{
    CRoundTestLevel race(WorldObjectLine("Turret", "0,20,0", "Turret",
                                         "TurretAcquireID/TurretAssignTeam1/NumShotsBonusTurret") +
                         WorldObjectLine("Gun", "100,20,0", "Turret", "TurretAcquireID/TurretAssignTeam1/MainTurret"));
    ASSERT_TRUE(race.Loaded());
    CFakeNetworkLink client(CORE::TNetworkRole::Client);
    race.Frame();
    CWorldObject* turret = race.Find("Turret");
    CWorldObject* gun = race.Find("Gun");
    ASSERT_TRUE(turret && gun);
    // The bonus turret counted for its starting team: the main gun throws 4.
    EXPECT_EQ(gTurretBonusCounts.Count(0, BONUS_SHOTS), 1);
    EXPECT_EQ(MainOf(gun)->GetWeaponInventory().GetCurrentWeapon()->GetShots(), 4);

    // Paint touching a client's turret does nothing: the host decides.
    CWorldObject shot("PaintShot", {});
    shot.mFlags["Team"] = 1.0f;
    HitBy(*turret, shot);
    race.Frame();
    EXPECT_EQ(FindTurretBehavior(turret)->GetAlignment()[1], 0.0f);

    const std::uint32_t id = IdOf(turret);
    client.Deliver(id, Message(CORE::MSG_TURRET_PAINT_HIT, {double(id), 1}));
    client.Deliver(id, Message(CORE::MSG_TURRET_TEAM, {double(id), 12}));   // no team: dropped
    client.Deliver(id, Message(CORE::MSG_TURRET_TEAM, {double(id), 1}));
    client.Deliver(id, Message(CORE::MSG_PROJECTILE, {double(id), 900, 0, 0, 40, 0, 50, 120, 0}));
    race.Frame();
    EXPECT_EQ(TeamOf(turret), 1);
    EXPECT_GT(FindTurretBehavior(turret)->GetAlignment()[1], 0.1f);
    // The bonus moved with the turret, so the main gun lost it.
    EXPECT_EQ(gTurretBonusCounts.Count(0, BONUS_SHOTS), 0);
    EXPECT_EQ(MainOf(gun)->GetWeaponInventory().GetCurrentWeapon()->GetShots(), 1);
    // A client sprays no burst of its own, but spawns the host's shot under
    // the host's id, and nothing stays queued.
    EXPECT_EQ(race.CountNamed("PaintTurretShot"), 1);
    EXPECT_NE(race.Find("PaintTurretShot")->mName.find(ID::IDToHex(900)), std::string::npos);
    EXPECT_TRUE(client.mInbox.empty());

    // The main turret's heading from the host.
    const float heading = 1.2f;
    client.Deliver(IdOf(gun), Message(CORE::MSG_TURRET_HEADING, {double(IdOf(gun)), heading}));
    race.Frame();
    EXPECT_NEAR(HeadingOf(ForwardOf(gun->mPhysicsObject->mBody->mOrientation)), heading, 1e-4);
}

TEST(TurretBehavior, AClientSpawnsOnlyTheHostsShotsThatStartSomewhere)
{
    CRoundTestLevel race(
        WorldObjectLine("Turret", "0,20,0", "Turret", "TurretAcquireID/TurretAssignTeam1/FireRateBonusTurret"));
    ASSERT_TRUE(race.Loaded());
    CFakeNetworkLink client(CORE::TNetworkRole::Client);
    race.Frame();
    CWorldObject* turret = race.Find("Turret");
    ASSERT_NE(turret, nullptr);
    const double id = IdOf(turret);
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // Shot id, position, velocity: one good shot among shots that start
    // nowhere or fly at no speed, as a car's inventory refuses them too.
    const std::vector<CORE::SGameMessage> shots = {
        Message(CORE::MSG_PROJECTILE, {id, 901, 0, nan, 40, 0, 0, 0, 0}),
        Message(CORE::MSG_PROJECTILE, {id, 902, 0, 0, 40, inf, 0, 0, 0}),
        Message(CORE::MSG_PROJECTILE, {id, 903, 0, 0, 40, 0, 0, -inf, 0}),
        Message(CORE::MSG_PROJECTILE, {id, 904, 0, 0, 40, 0, 0, 0, nan}),
        Message(CORE::MSG_PROJECTILE, {id, 905, 0, 1e39, 40, 0, 0, 0, 0}),
        Message(CORE::MSG_PROJECTILE, {id, 906, 0, 0, 40, 0, 50, 120, 0}),
    };
    for (const CORE::SGameMessage& shot : shots)
        client.Deliver(IdOf(turret), shot);
    race.Frame();
    EXPECT_EQ(race.CountNamed("PaintTurretShot"), 1);
    CWorldObject* spawned = race.Find("PaintTurretShot");
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned->mName.find(ID::IDToHex(906)), std::string::npos);
    EXPECT_TRUE(std::isfinite(spawned->mPosition.x) && std::isfinite(spawned->mVelocity.x));
    EXPECT_TRUE(client.mInbox.empty());
}

TEST(MainTurret, TurnsToACarOfItsTeamNinetyDegreesAwayAndFiresAtIt)
{
    CRoundTestLevel race(RedGun() + WorldObjectLine("Car", "300,0,0", "Car", "AIPlayerGetID/PlayerAssignTeam1"));
    ASSERT_TRUE(race.Loaded());
    CFakeNetworkLink host(CORE::TNetworkRole::Host);
    race.Frame();
    CWorldObject* gun = race.Find("Gun");
    CWorldObject* car = race.Find("Car");
    ASSERT_TRUE(gun && car);
    CMainTurretBehavior* main = MainOf(gun);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetTargetCarID(), IdOf(car));

    int frames = 0;
    while (race.CountNamed("PaintTurretShot") == 0 && frames < 400)
    {
        race.Frame();
        ++frames;
    }
    ASSERT_LT(frames, 400) << "the turret never fired";
    EXPECT_GE(frames, 88);
    EXPECT_LE(frames, 95);
    const MATH::SMatrix16& r = gun->mPhysicsObject->mBody->mOrientation;
    EXPECT_NEAR(HeadingOf(ForwardOf(r)), 1.5707964f, 0.04f);
    // The clients were told every step of the turn, and where it stopped.
    EXPECT_GE(host.CountSent(CORE::MSG_TURRET_HEADING), 88);
    EXPECT_EQ(host.LastSent(CORE::MSG_TURRET_HEADING)->Id(0), ID::GetIDFromName(gun->mName));
    EXPECT_NEAR(host.LastSent(CORE::MSG_TURRET_HEADING)->Float(1), HeadingOf(ForwardOf(r)), 1e-5);
    CWorldObject* shot = race.Find("PaintTurretShot");
    const V3 p = shot->mPhysicsObject->mBody->mLinearMomentum;
    EXPECT_GT(p.x, 0.0f);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(std::fabs(p.z), 0.2f * p.x);
    EXPECT_EQ(TeamOf(shot), 0);
}

TEST(MainTurret, NextTargetsAreTheTeamsFlareThenRandomGroundAndAPointUnderfootIsSkipped)
{
    CRoundTestLevel race(RedGun() + WorldObjectLine("Flare0", "-200,3,50", "", ""));
    ASSERT_TRUE(race.Loaded());
    race.Frame();
    CWorldObject* gun = race.Find("Gun");
    CMainTurretBehavior* main = MainOf(gun);
    ASSERT_NE(main, nullptr);
    // No car of its team: it waits without turning or firing.
    for (int i = 0; i < 5; ++i)
        race.Frame();
    EXPECT_EQ(gun->mFlags["Aligned"], 0.0f);
    EXPECT_EQ(HeadingOf(ForwardOf(gun->mPhysicsObject->mBody->mOrientation)), 0.0f);

    SWeapon* weapon = main->GetWeaponInventory().GetCurrentWeapon();
    // Lets a shot requested in the frame before leave, then aims, loaded.
    auto fireAt = [&](const V3& target) {
        race.Frame();
        main->SetTargetPoint(target);
        gun->mFlags["Aligned"] = 1.0f;
        weapon->SetReloadTimer(10.0f);
        race.Frame();
    };
    fireAt(V3(0, 20, 300));
    EXPECT_TRUE(main->CouldFire());
    EXPECT_EQ(main->GetTargetPoint(), V3(-200, 3, 50));
    EXPECT_EQ(gun->mFlags["Aligned"], 0.0f);
    EXPECT_TRUE(std::fabs(gun->mFlags["AlignmentDirection"]) == 1.0f);

    race.Find("Flare0")->mName = "Gone";
    fireAt(V3(0, 20, 300));
    const V3 random = main->GetTargetPoint();
    EXPECT_LE(std::hypot(random.x, random.z), 500.0f);
    EXPECT_NEAR(random.y, 0.0f, 1e-3) << "on the flat ground";

    // A target level with the turret's foot and no distance away has no
    // lob: no fire, the next target instead.
    race.Frame(); // the shot requested at the random point leaves
    const int shotsBefore = race.CountNamed("PaintTurretShot");
    fireAt(V3(0, 20, 0));
    EXPECT_FALSE(main->CouldFire());
    EXPECT_EQ(gun->mFlags["Aligned"], 0.0f);
    EXPECT_NE(main->GetTargetPoint(), V3(0, 20, 0));
    race.Frame();
    EXPECT_EQ(race.CountNamed("PaintTurretShot"), shotsBefore);
}
