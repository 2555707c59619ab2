#include "gameplay/TurretRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BEHAVIOR;
using V = MATH::SVector3<float>;

TEST(TurretAlignment, ANeutralTurretFallsToOneTeamAtTheThirtyFifthHit)
{
    CTurretAlignment a;
    int hits = 0;
    while (!a.SwitchesTo(1, MaxTeams) && hits < 100)
    {
        a.Add(1, TURRET_HIT_RATE, 4);
        ++hits;
        EXPECT_NEAR(a.Share(1), 1.0 - std::pow(0.98, hits), 1e-4);
    }
    EXPECT_EQ(hits, 35);
    const float before = a.Share(1);
    a.Add(1, TURRET_SWITCH_BOOST, 4);
    EXPECT_NEAR(a.Share(1), before * 0.9f + 0.1f, 1e-5);
}

TEST(TurretAlignment, AHeldTurretChangesAsSoonAsAnotherTeamOutweighsIt)
{
    CTurretAlignment a;
    a.SetTeam(0, 4);
    a.Add(2, 0.3f, 4); // team 0: 0.7, team 2: 0.3
    EXPECT_FALSE(a.SwitchesTo(2, 0));
    a.Add(2, 0.3f, 4); // 0.49 against 0.51
    EXPECT_TRUE(a.SwitchesTo(2, 0));
    EXPECT_LT(a.Share(2), 0.52f);
    EXPECT_FALSE(a.SwitchesTo(0, 0)); // the holder never switches to itself
}

TEST(TurretAlignment, TeamValuesOutsideTheSlotsNeverCountOrSwitch)
{
    CTurretAlignment a;
    a.SetTeam(1, 4);
    for (int bad : {-1, 8, 9, 1000})
    {
        a.Add(bad, 0.5f, 4); // only the shrink applies
        EXPECT_FALSE(a.SwitchesTo(bad, 1));
        EXPECT_EQ(a.Share(bad), 0.0f);
    }
    EXPECT_NEAR(a.Share(1), 0.0625f, 1e-6);
    // A team the level does not play takes no share either.
    a.Add(5, 0.5f, 4);
    EXPECT_EQ(a.Share(5), 0.0f);
}

TEST(TurretAlignment, AFullAmountGivesOneTeamEverything)
{
    CTurretAlignment a;
    a.Add(0, 0.4f, 4);
    a.Add(3, 1.0f, 4);
    for (int t = 0; t < MaxTeams; ++t)
        EXPECT_EQ(a.Share(t), t == 3 ? 1.0f : 0.0f);
    std::vector<float> shares = {0.2f, 0.6f};
    EXPECT_EQ(a.Set(shares), 1);
    EXPECT_EQ(a.Shares().size(), static_cast<size_t>(MaxTeams));
    EXPECT_EQ(a.Set(std::vector<float>(20, 0.1f)), MaxTeams);
}

TEST(TurretBonuses, HeldBonusTurretsSpeedUpAndMultiplyTheMainGun)
{
    CTurretBonusTable table;
    table.Add(1, BONUS_FIRE_RATE); // a bonus turret that starts in team 1
    table.Move(MaxTeams, 1, BONUS_FIRE_RATE); // one taken from neutral
    table.Move(2, 1, BONUS_SHOTS); // one taken from team 2, which never held it
    EXPECT_EQ(table.Count(2, BONUS_SHOTS), 0);
    const STurretGun gun = TurretGunWithBonuses(table, 1, 2.0f, 1);
    EXPECT_NEAR(gun.reloadTime, 0.8978f, 1e-4);
    EXPECT_EQ(gun.shots, 4);

    // Losing a bonus turret that started in the team takes it away again.
    table.Move(1, 0, BONUS_FIRE_RATE);
    table.Move(1, 0, BONUS_FIRE_RATE);
    table.Move(1, 0, BONUS_FIRE_RATE); // more losses than holdings stay at 0
    EXPECT_EQ(table.Count(1, BONUS_FIRE_RATE), 0);
    EXPECT_EQ(TurretGunWithBonuses(table, 1, 2.0f, 1).reloadTime, 2.0f);
    EXPECT_EQ(table.Count(0, BONUS_FIRE_RATE), 3);
    // No team, or a gun of no shots: still one shot per fire.
    EXPECT_EQ(TurretGunWithBonuses(table, MaxTeams, 2.0f, 0).shots, 1);
    table.Reset();
    EXPECT_EQ(table.Count(0, BONUS_FIRE_RATE), 0);
}

TEST(TurretLaunch, SpeedFollowsTheLobFormulaAndRefusesAPointUnderfoot)
{
    struct Case { float dy, h; };
    for (const Case c : {Case{0, 100}, Case{50, 300}, Case{-40, 250}, Case{30, 0}})
    {
        const double a = 0.71 * c.dy;
        const double t = 0.991867 * (a + std::sqrt(a * a + 200 * 1.0082 * c.h));
        const double expected = t * (1 + 0.3 * c.h / (0.71 * t));
        auto speed = TurretLaunchSpeed(c.dy, c.h);
        ASSERT_TRUE(speed.has_value()) << c.dy << " " << c.h;
        EXPECT_NEAR(*speed, expected, expected * 1e-5);
    }
    EXPECT_FALSE(TurretLaunchSpeed(0, 0).has_value());
    EXPECT_FALSE(TurretLaunchSpeed(-10, 0).has_value());
}

TEST(TurretHeading, AnOrientationBuiltFromAHeadingReadsBackAsThatHeading)
{
    for (float h : {0.0f, 0.3f, 1.5707964f, 3.0f, 3.3f, 4.712389f, 6.0f})
    {
        EXPECT_NEAR(HeadingOf(ForwardOf(OrientationFromHeading(h))), h, 1e-4) << h;
        // The axes stay a right-handed frame.
        const MATH::SMatrix16 r = OrientationFromHeading(h);
        const V x(r.At(0, 0), r.At(1, 0), r.At(2, 0));
        const V y(r.At(0, 1), r.At(1, 1), r.At(2, 1));
        const V z = ForwardOf(r);
        const V xy = MATH::Cross(x, y);
        EXPECT_NEAR(xy.x, z.x, 1e-5);
        EXPECT_NEAR(xy.z, z.z, 1e-5);
    }
}

TEST(TurretHeading, ATurretTurnsOneDegreeAFrameToATargetNinetyDegreesAway)
{
    // Facing +z, target along +x.
    const V toTarget(100, -5, 0);
    float heading = HeadingOf(ForwardOf(OrientationFromHeading(0.0f)));
    const float direction = TurnDirection(HeadingOf(toTarget), heading);
    EXPECT_EQ(direction, 1.0f);
    int frames = 0;
    STurnStep step{false, heading};
    while (!step.aligned && frames < 400)
    {
        // Read the heading back from the orientation, as the turret does.
        step = TurnStep(HeadingOf(ForwardOf(OrientationFromHeading(step.heading))), toTarget, direction);
        ++frames;
    }
    EXPECT_TRUE(step.aligned);
    EXPECT_GE(frames, 88);
    EXPECT_LE(frames, 91);
    EXPECT_NEAR(step.heading, 1.5707964f, 0.035f);
}

TEST(TurretHeading, ZeroDirectionIsAlignedAndEqualHeadingsTurnPositive)
{
    EXPECT_TRUE(TurnStep(1.0f, V(0, 30, 0), 1.0f).aligned);
    EXPECT_EQ(TurnDirection(2.0f, 2.0f), 1.0f);
    EXPECT_EQ(TurnDirection(1.0f, 2.0f), -1.0f);
    // The turn wraps past a full circle.
    const STurnStep wrap = TurnStep(6.28f, V(0, 0, -1), 1.0f);
    EXPECT_FALSE(wrap.aligned);
    EXPECT_GE(wrap.heading, 0.0f);
    EXPECT_LT(wrap.heading, 0.02f);
}

TEST(TurretTarget, TheRandomPointIsInWorldCoordinatesOnTheGround)
{
    const V turret(100, 40, -50);
    const V origin(-1000, 5, -1000); // a map that does not sit at the origin
    float askedX = 0, askedZ = 0;
    auto height = [&](float x, float z) { askedX = x; askedZ = z; return 12.0f; };
    const V p = RandomGroundPoint(turret, origin, 0.0f, 0.5f, height); // angle 0, 250 away
    EXPECT_NEAR(p.x, 350.0f, 1e-3);
    EXPECT_NEAR(p.z, -50.0f, 1e-3);
    EXPECT_NEAR(p.y, 17.0f, 1e-4);
    EXPECT_NEAR(askedX, 1350.0f, 1e-3);
    EXPECT_NEAR(askedZ, 950.0f, 1e-3);
}
