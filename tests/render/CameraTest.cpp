/*
 * Drives the orbital, race, free and flying cameras without a world or a window. Each test builds
 * a camera directly or from a text block, sets its public fields, passes hand-made input to Step
 * and reads the fields back. Time, wheel and keys all come from the test, so results are exact,
 * and a step of 0 seconds recomputes the position without moving on. Command replies arrive
 * through the shared debug stream, which has to be drained between checks.
 */
#include "render/Camera.h"
#include "render/RaceCamera.h"

#include "core/DebugStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace GRAPHICS;
using V3 = MATH::SVector3<float>;

namespace
{
// The key table is passed as a pointer, so the caller's array has to live through the Step call.
// Null stands for no keyboard.
SCameraInput Input(double dt, int wheel = 0, const unsigned char* keys = nullptr)
{
    SCameraInput in;
    in.dt = dt;
    in.wheel = wheel;
    in.keys = keys;
    return in;
}

bool Finite(const V3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// A wheel unit changes the eye's distance by 1.5, and the change is taken only if the new distance
// lies strictly between 20 and 100. From 50, wheel 20 gives exactly 20 and -34 gives 101, both
// refused; -33 gives 99.5 and is accepted.
TEST(OrbitalCamera, WheelZoomsOnlyStrictlyBetween20And100)
{
    const struct
    {
        int wheel;
        bool changes;
    } cases[] = {{20, false}, {21, false}, {-34, false}, {-33, true}, {10, true}, {0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wheel);
        COrbitalCamera camera("Orbit", 30.0f, 40.0f, 0.0f, 0.0f); // length 50
        camera.Step(Input(0.0, c.wheel));
        const float length = 50.0f - 1.5f * c.wheel;
        if (c.changes)
        {
            // Radius and height shrink by the same factor, which keeps the viewing direction.
            // Wheel 10 gives 35 / 50 = 0.7, so 30 and 40 become 21 and 28.
            EXPECT_NEAR(camera.mRadius, 30.0f * length / 50.0f, 1e-4f);
            EXPECT_NEAR(camera.mVerticalOffset, 40.0f * length / 50.0f, 1e-4f);
        }
        else
        {
            EXPECT_FLOAT_EQ(camera.mRadius, 30.0f);
            EXPECT_FLOAT_EQ(camera.mVerticalOffset, 40.0f);
        }
    }
}

TEST(OrbitalCamera, UpdateMovesAroundTheViewPointWithoutNaN)
{
    COrbitalCamera camera("Orbit", 10.0f, 5.0f, 0.0f, 1.0f);
    camera.mViewPoint = V3(1, 2, 3);
    camera.Step(Input(0.0));
    // At angle 0 the radius points along +z: (1, 2 + 5, 3 + 10).
    EXPECT_FLOAT_EQ(camera.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(camera.mPosition.y, 7.0f);
    EXPECT_FLOAT_EQ(camera.mPosition.z, 13.0f);
    // The listener's velocity: tangential radius x angular velocity.
    EXPECT_FLOAT_EQ(camera.mVelocity.x, 10.0f);
    EXPECT_FLOAT_EQ(camera.mVelocity.z, 0.0f);

    // At 1 radian per second, pi / 2 seconds turn the radius from +z to +x: (1 + 10, 7, 3).
    camera.Step(Input(std::acos(-1.0) / 2)); // a quarter turn
    EXPECT_NEAR(camera.mPosition.x, 11.0f, 1e-4f);
    EXPECT_NEAR(camera.mPosition.z, 3.0f, 1e-4f);

    // Angles far out of range, or not finite, come back without looping.
    const struct
    {
        float angle;
        bool zero;
    } wraps[] = {{1e30f, false}, {-1e30f, false}, {INFINITY, true}, {NAN, true}, {7.0f, false}};
    // Near 1e30 a float does not change when 2 pi is subtracted, so wrapping by repeated
    // subtraction would never end. Infinity and NaN have no remainder and become 0.
    for (const auto& w : wraps)
    {
        camera.mAngle = w.angle;
        camera.mAngularVelocity = 0.0f;
        camera.Step(Input(0.016));
        EXPECT_TRUE(std::isfinite(camera.mAngle)) << w.angle;
        EXPECT_LE(std::fabs(camera.mAngle), 6.2831855f) << w.angle;
        if (w.zero)
        {
            EXPECT_EQ(camera.mAngle, 0.0f);
        }
        EXPECT_TRUE(Finite(camera.mPosition)) << w.angle;
    }
    camera.mAngle = 7.0f;
    camera.Step(Input(0.0));
    EXPECT_NEAR(camera.mAngle, 7.0f - 6.2831855f, 1e-5f);

    // A radius driven to 0 or below becomes 0.01; straight above the view
    // point the angle is kept.
    camera.mAngle = 1.0f;
    // One second at -10 takes the radius from 1 to -9, which is below the floor.
    camera.mRadius = 1.0f;
    camera.mRadialVelocity = -10.0f;
    camera.Step(Input(1.0));
    EXPECT_FLOAT_EQ(camera.mRadius, 0.01f);
    EXPECT_FLOAT_EQ(camera.mAngle, 1.0f);
    camera.mRadialVelocity = 0.0f;
    // Straight above there is no horizontal direction to take an angle from, so the old one is
    // kept. SetPosition may leave the radius at 0, and the next step must still give a finite
    // position.
    camera.SetPosition(camera.mViewPoint + V3(0, 8, 0));
    EXPECT_FLOAT_EQ(camera.mAngle, 1.0f);
    EXPECT_FLOAT_EQ(camera.mRadius, 0.0f);
    EXPECT_FLOAT_EQ(camera.mVerticalOffset, 8.0f);
    camera.Step(Input(0.016));
    EXPECT_TRUE(Finite(camera.mPosition));
}

TEST(OrbitalCamera, BlockGivesTheOrbitAroundItsOwnViewPoint)
{
    // The orbit is measured from the view point (3, 0, 0), not from the origin: the eye is 20 up
    // and 30 away along -z, which is half a turn from +z.
    std::istringstream in("[ORC [TRC [CAM [BAS \"Orbit\" N A] (3,20,-30) (3,0,0)] \"Car\"] 0.5]");
    COrbitalCamera camera(in);
    EXPECT_EQ(camera.mName, "Orbit");
    EXPECT_EQ(camera.mTargetName, "Car");
    EXPECT_FLOAT_EQ(camera.mVerticalOffset, 20.0f);
    EXPECT_FLOAT_EQ(camera.mRadius, 30.0f);
    EXPECT_NEAR(camera.mAngle, std::acos(-1.0f), 1e-5f);
    EXPECT_FLOAT_EQ(camera.mAngularVelocity, 0.5f);

    std::istringstream race("[RAC [ORC [TRC [CAM [BAS \"Chase\" N A] (0,5,10) (0,0,0)] \"\"] 2.0]]");
    CRaceCamera chase(race);
    // The block says 2.0, but a race camera starts without turning; the radius is still taken from
    // the block.
    EXPECT_FLOAT_EQ(chase.mAngularVelocity, 0.0f);
    EXPECT_FLOAT_EQ(chase.mRadius, 10.0f);
}

TEST(FreeCamera, ViewPointGivesAnglesAndTheEyeItselfKeepsThem)
{
    std::istringstream in("[FRC [CAM [BAS \"Free\" N A] (0,0,0) (1,1,0)]]");
    CFreeCamera camera(in);
    // From the origin, (1, 1, 0) lies towards +x, a quarter turn from +z, and rises 1 for 1
    // across, which is 45 degrees.
    EXPECT_NEAR(camera.mHAngle, std::acos(-1.0f) / 2, 1e-5f);
    EXPECT_NEAR(camera.mVAngle, std::acos(-1.0f) / 4, 1e-5f);
    camera.Step(Input(0.0));
    // It looks along the direction from its position to its view point.
    const V3 d = camera.mViewPoint - camera.mPosition;
    EXPECT_NEAR(d.x, std::sin(camera.mHAngle), 1e-5f);
    EXPECT_NEAR(d.y, std::sin(camera.mVAngle), 1e-5f);

    // A view point at the eye gives no direction, so both angles must stay as they were.
    camera.SetViewPoint(camera.mPosition);
    EXPECT_NEAR(camera.mHAngle, std::acos(-1.0f) / 2, 1e-5f);
    EXPECT_NEAR(camera.mVAngle, std::acos(-1.0f) / 4, 1e-5f);

    camera.SetViewPoint(camera.mPosition + V3(0, -5, 0));
    // The vertical angle stops about 0.001 short of straight down, and the same limit holds
    // upwards in the next check.
    EXPECT_FLOAT_EQ(camera.mVAngle, -1.5697963f);

    camera.mVAngle = 1.5f;
    camera.mVVelocity = 10.0f;
    camera.Step(Input(1.0));
    EXPECT_FLOAT_EQ(camera.mVAngle, 1.5697963f);
}

// Opposite keys cancel. In half a second W covers 32 units, a speed of 64, and T rises 10, a speed
// of 20. Facing +z with y up, left is +x, which gives A its positive x.
TEST(FlyingCamera, KeysSetTurnAndMotion)
{
    const struct
    {
        const char* keys;
        float hVelocity, vVelocity;
        V3 move; // after 0.5 s looking along +z
    } cases[] = {
        {"Q", 1.5707964f, 0, {0, 0, 0}},
        {"QE", 0, 0, {0, 0, 0}},
        {"R", 0, 1.5707964f, {0, 0, 0}},
        {"FR", 0, 0, {0, 0, 0}},
        {"W", 0, 0, {0, 0, 32}},
        {"WS", 0, 0, {0, 0, 0}},
        {"A", 0, 0, {32, 0, 0}},
        {"D", 0, 0, {-32, 0, 0}},
        {"TG", 0, 0, {0, 0, 0}},
        {"T", 0, 0, {0, 10, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        unsigned char keys[256] = {};
        // The table is indexed by the upper-case character code, and the high bit marks a key as
        // down. The cast keeps the index from going negative.
        for (const char* k = c.keys; *k; ++k)
            keys[static_cast<unsigned char>(*k)] = 0x80;
        CFlyingCamera camera("Fly", V3(0, 0, 0), 0.0f, 0.0f);
        camera.Step(Input(0.5, 0, keys));
        EXPECT_FLOAT_EQ(camera.mHVelocity, c.hVelocity);
        EXPECT_FLOAT_EQ(camera.mVVelocity, c.vVelocity);
        // The turn happens in the same step, after the motion was set.
        EXPECT_NEAR(camera.mPosition.x, c.move.x, 1e-4f);
        EXPECT_NEAR(camera.mPosition.y, c.move.y, 1e-4f);
        EXPECT_NEAR(camera.mPosition.z, c.move.z, 1e-4f);
    }
}

TEST(CameraCommands, RepliesAndKeepsUnreadNumbers)
{
    // Text left over from earlier tests would otherwise be joined to the first reply.
    CORE::DrainDebugStream();
    CFreeCamera camera("Free", V3(0, 0, 0), 0.0f, 0.0f);
    const struct
    {
        const char* line;
        const char* reply;
    } cases[] = {
        {"position 1 2 3", "Position set."},
        {"vaacceleration 2", "Vertical angular acceleration set."},
        {"acceleration 1 x", "Acceleration set."}, // also turns the angles to the view point
        {"hangle 0.25", "Horizontal angle set."},
        {"vangle", "Vertical angle set."},
    };
    // The commands run in order on one camera, and the order matters: "acceleration" turns the
    // angles, so "hangle" has to come after it for 0.25 to remain. A missing or unreadable number
    // still gets the normal reply and leaves its field alone: "acceleration 1 x" sets x to 1 and
    // keeps y at 0.
    for (const auto& c : cases)
    {
        EXPECT_TRUE(camera.Command(c.line)) << c.line;
        EXPECT_EQ(CORE::DrainDebugStream(), std::string(c.reply) + "\n");
    }
    EXPECT_EQ(camera.mPosition, V3(1, 2, 3));
    EXPECT_FLOAT_EQ(camera.mHAngle, 0.25f);
    EXPECT_FLOAT_EQ(camera.mVAcceleration, 2.0f);
    EXPECT_FLOAT_EQ(camera.mAcceleration.x, 1.0f);
    EXPECT_FLOAT_EQ(camera.mAcceleration.y, 0.0f);
    EXPECT_FALSE(camera.Command("target \"X\"")); // free cameras have no target
    CORE::DrainDebugStream();

    COrbitalCamera orbit("Orbit", 10, 0, 0, 0);
    // True means that the command was recognised, not that it worked. A name without quotes is not
    // read as a target, and a quoted one is looked up but not found.
    EXPECT_TRUE(orbit.Command("target Car"));
    EXPECT_EQ(CORE::DrainDebugStream(), "No target specified.\n");
    EXPECT_TRUE(orbit.Command("target \"Nowhere\""));
    EXPECT_EQ(CORE::DrainDebugStream(), "Target not found.\n");
}
