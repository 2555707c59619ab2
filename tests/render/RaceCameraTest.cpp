#include "render/RaceCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace GRAPHICS;
using V3 = MATH::SVector3<float>;

namespace
{
constexpr float Pi = 3.1415927f;

SCameraInput Frame(double dt)
{
    SCameraInput input;
    input.dt = dt;
    return input;
}

// A car standing level, facing world +z, with a body.
SRaceTarget LevelCar(float yawRate = 0.0f)
{
    SRaceTarget t;
    t.isWorldObject = true;
    t.hasBody = true;
    t.yawRate = yawRate;
    return t;
}

CRaceCamera Camera(float angle, float angularVelocity)
{
    CRaceCamera camera("RacerCamera", 30.0f, 10.0f, angle);
    camera.mAngularVelocity = angularVelocity;
    return camera;
}
}

TEST(RaceCamera, PolynomialsMatchTheirHandValuesAndSigns)
{
    EXPECT_NEAR(ChaseSpeed(1.0f), 780.39f, 0.01f);
    EXPECT_NEAR(ChaseAcceleration(1.0f), 85.955f, 0.001f);
    EXPECT_NEAR(ChaseSpeed(Pi), 25.2423f, 0.05f);
    EXPECT_NEAR(ChaseAcceleration(Pi), 15.4228f, 0.01f);
    // Both are below 0 for small errors: no pull and no acceleration there.
    EXPECT_LT(ChaseSpeed(0.284f), 0.0f);
    EXPECT_GT(ChaseSpeed(0.286f), 0.0f);
    EXPECT_LT(ChaseAcceleration(0.256f), 0.0f);
    EXPECT_GT(ChaseAcceleration(0.258f), 0.0f);
}

TEST(RaceCamera, WrapAngleLandsInTheHalfOpenCircle)
{
    EXPECT_FLOAT_EQ(WrapAngle(0.0f, Pi), Pi);
    EXPECT_FLOAT_EQ(WrapAngle(0.0f, -Pi), Pi);
    EXPECT_NEAR(WrapAngle(0.5f, 0.25f), -0.25f, 1e-6f);
    EXPECT_NEAR(WrapAngle(-3.0f, 3.0f), 6.0f - 2 * Pi, 1e-5f);
    // A huge difference is reduced at once, not by looping.
    const float far = WrapAngle(0.0f, 1e30f);
    EXPECT_TRUE(far > -Pi && far <= Pi);
    EXPECT_EQ(WrapAngle(0.0f, NAN), 0.0f);
}

TEST(RaceCamera, BlurFollowsSpeedUpToItsCap)
{
    EXPECT_FLOAT_EQ(ChaseBlur(100.0f), 0.5f);
    EXPECT_FLOAT_EQ(ChaseBlur(130.0f), 0.65f);
    EXPECT_FLOAT_EQ(ChaseBlur(400.0f), 0.65f);
}

TEST(RaceCamera, HandComputedFrames)
{
    // Half a turn off: pulled by P1(pi), accelerated by P2(pi) x dt.
    {
        CRaceCamera c = Camera(0.0f, 0.0f);
        c.Chase(Frame(0.01), LevelCar());
        EXPECT_NEAR(c.mAngularVelocity, 0.154228f, 1e-4f);
        EXPECT_NEAR(c.mAngle, 0.00154228f, 1e-6f);
    }
    // The car turning the same way faster than the camera leads it, with
    // twice the acceleration.
    {
        CRaceCamera c = Camera(0.0f, 0.0f);
        c.Chase(Frame(0.01), LevelCar(3.0f));
        EXPECT_NEAR(c.mAngularVelocity, 0.308456f, 1e-4f);
    }
    // A car spinning faster than 3 pi stops the swing.
    {
        CRaceCamera c = Camera(0.0f, 0.5f);
        c.Chase(Frame(0.01), LevelCar(10.0f));
        EXPECT_EQ(c.mAngularVelocity, 0.0f);
        EXPECT_EQ(c.mAngle, 0.0f);
    }
    // 0.2 rad off: no pull, no acceleration; the speed it has is kept and
    // slowed in by (0.2 x 7 / pi)^2 for the step.
    {
        CRaceCamera c = Camera(Pi - 0.2f, 1.0f);
        c.Chase(Frame(0.1), LevelCar());
        EXPECT_FLOAT_EQ(c.mAngularVelocity, 1.0f);
        EXPECT_NEAR(c.mAngle, Pi - 0.2f + 0.1f * 0.1985895f, 1e-5f);
    }
    // Overshoot: a swing of at least the error, against its sign, lands on
    // the heading and takes the car's yaw rate (0).
    {
        CRaceCamera c = Camera(Pi - 0.05f, -2.0f);
        c.Chase(Frame(0.1), LevelCar());
        EXPECT_NEAR(c.mAngle, Pi, 1e-6f);
        EXPECT_EQ(c.mAngularVelocity, 0.0f);
    }
}

TEST(RaceCamera, SettlesBehindACarFacingPlusZ)
{
    CRaceCamera c = Camera(1.0f, 0.0f);
    for (int i = 0; i < 2000; ++i)
        c.Chase(Frame(0.02), LevelCar());
    EXPECT_NEAR(WrapAngle(c.mAngle, Pi), 0.0f, 0.01f);
    EXPECT_NEAR(c.mPosition.z, c.mViewPoint.z - 30.0f, 0.01f);
    EXPECT_NEAR(c.mPosition.x, c.mViewPoint.x, 0.3f);
}

TEST(RaceCamera, ACarOnItsNoseKeepsTheLastHeadingAndNoNaN)
{
    CRaceCamera c = Camera(0.5f, 0.0f);
    c.Chase(Frame(0.02), LevelCar());
    EXPECT_FLOAT_EQ(c.mDesiredAngle, Pi);
    SRaceTarget nose = LevelCar();
    // X axis straight up, Y axis along -x: no horizontal heading.
    nose.orientation.At(0, 0) = 0.0f;
    nose.orientation.At(1, 0) = 1.0f;
    nose.orientation.At(0, 1) = -1.0f;
    nose.orientation.At(1, 1) = 0.0f;
    for (int i = 0; i < 50; ++i)
        c.Chase(Frame(0.02), nose);
    EXPECT_FLOAT_EQ(c.mDesiredAngle, Pi);
    EXPECT_TRUE(std::isfinite(c.mAngle) && std::isfinite(c.mAngularVelocity));
    EXPECT_TRUE(std::isfinite(c.mPosition.x) && std::isfinite(c.mPosition.z));
}

TEST(RaceCamera, HoldsStillWhileTheCarIsBeingRighted)
{
    CRaceCamera c = Camera(0.0f, 1.0f);
    SRaceTarget t = LevelCar();
    t.autoRighting = 1.0f;
    c.Chase(Frame(0.1), t);
    EXPECT_EQ(c.mAngle, 0.0f);
    EXPECT_EQ(c.mAngularVelocity, 1.0f);
    // Without a body the heading comes from the object's own yaw.
    SRaceTarget plain;
    plain.yaw = 0.5f;
    EXPECT_FLOAT_EQ(c.DesiredAngle(plain), 0.5f + Pi);
}

TEST(RaceCamera, BlockStartsStillAndTargetSwitchWithoutLevelChangesNothing)
{
    std::istringstream race("[RAC [ORC [TRC [CAM [BAS \"RacerCamera\" N A] (0,5,-10) (0,0,0)] \"\"] 2.0]]");
    CRaceCamera chase(race);
    EXPECT_FLOAT_EQ(chase.mAngularVelocity, 0.0f);
    EXPECT_FLOAT_EQ(chase.mRadius, 10.0f);
    SetRacerCameraTarget(nullptr);
}
