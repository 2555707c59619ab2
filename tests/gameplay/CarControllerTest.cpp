#include "core/GameObject.h"
#include "core/GameTimer.h"
#include "gameplay/CarController.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "render/HeightMap.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

using namespace BEHAVIOR;
using V3 = MATH::SVector3<float>;

namespace
{
constexpr float Dt = 0.025f;

// A car of mass 10 standing at the origin, level and facing +z.
struct SCar
{
    // The body receives the addresses of tmpl and owner, so both must stay declared before it:
    // members are built in the order of declaration. A mass of 0 makes the body immovable.
    explicit SCar(float mass = 10.0f)
        : tmpl("Car", {{0, 0, 0, 2, mass}}, 1.0f), owner("Car", V3()), body("Body", &tmpl, &owner)
    {
        values.linearAccel = 200.0f;
        values.turnSpeed = 6.0f;
        values.sideDrag = 2.0f;
        values.airDrag = 0.1f;
    }
    // Lays the car on its side: its Y axis along world x.
    void OnItsSide()
    {
        // The columns hold the body's axes: X becomes (0, -1, 0) and Y becomes (1, 0, 0). Z is
        // left as it was, so the car still faces +z. Only four cells are written, which relies on
        // the body starting level.
        body.mOrientation.At(0, 0) = 0.0f;
        body.mOrientation.At(1, 0) = -1.0f;
        body.mOrientation.At(0, 1) = 1.0f;
        body.mOrientation.At(1, 1) = 0.0f;
    }
    PHYSICS::CRigidBodyTemplate tmpl;
    CGameObject owner;
    PHYSICS::CRigidBody body;
    SCarValues values;
};

void ExpectNear(const V3& got, const V3& want, float tol = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}
}

TEST(CarController, PedalsAndSteeringByWhereTheCarIs)
{
    struct Case
    {
        const char* what;
        bool onGround, onSide;
        // Only a value of exactly 1 blocks the pedals and the steering; 0.5 still lets the car
        // drive.
        float autoRighting;
        SPedals pedals;
        float momentumZ;   // after one frame, mass 10
        bool turns;
        const char* sound;
    };
    // The order in SPedals is left, right, accelerate, brake.
    const SPedals gas{false, false, true, false}, brake{false, false, false, true};
    const SPedals gasLeft{true, false, true, false}, right{false, true, false, false};
    // A push needs a car that is on the ground, upright and not being righted: 200 x 0.025 x 10 =
    // 50, negative for the brake. Steering also works in the air and on the side, but not while
    // righting. The sound follows the pedal and the ground alone, so a car on its side gets
    // ENGINE_FAST without moving forward.
    const Case cases[] = {
        {"level, accelerating", true, false, 0.0f, gas, 200 * Dt * 10, false, ENGINE_FAST},
        {"level, braking", true, false, 0.0f, brake, -200 * Dt * 10, false, ENGINE_FAST},
        {"in the air", false, false, 0.0f, gasLeft, 0.0f, true, ENGINE_IDLE},
        {"on its side", true, true, 0.0f, gasLeft, 0.0f, true, ENGINE_FAST},
        {"being righted", true, false, 1.0f, gasLeft, 0.0f, false, ENGINE_FAST},
        {"righting not exactly 1", true, false, 0.5f, gas, 200 * Dt * 10, false, ENGINE_FAST},
        {"coasting", true, false, 0.0f, right, 0.0f, true, ENGINE_IDLE},
    };
    for (const Case& c : cases)
    {
        // A new car for each case, because DriveBody adds to the momentum already in the body.
        SCar car;
        if (c.onSide)
            car.OnItsSide();
        car.values.autoRighting = c.autoRighting;
        const char* sound = DriveBody(car.body, car.owner, car.values, c.pedals, c.onGround, Dt);
        EXPECT_EQ(std::string(sound), c.sound) << c.what;
        EXPECT_NEAR(car.body.mLinearMomentum.z, c.momentumZ, 1e-3f) << c.what;
        // Checks only that the car turns at all, not which way.
        EXPECT_EQ(car.body.mAngularMomentum.LengthSquaredD() > 0.0, c.turns) << c.what;
    }
}

TEST(CarController, SideDragOnlyForASlidingCar)
{
    // At rest: nothing.
    SCar rest;
    // The empty pedals leave drag as the only thing that could change the momentum.
    DriveBody(rest.body, rest.owner, rest.values, {}, true, Dt);
    ExpectNear(rest.body.mLinearMomentum, V3());
    // Moving straight ahead: nothing.
    SCar straight;
    straight.owner.mVelocity = V3(0, 0, 10);
    straight.body.mLinearMomentum = V3(0, 0, 100);
    DriveBody(straight.body, straight.owner, straight.values, {}, true, Dt);
    ExpectNear(straight.body.mLinearMomentum, V3(0, 0, 100));
    // Sliding sideways at 10: loses SideDrag x mass x dt x v = 2 x 10 x 0.025 x 10.
    SCar slide;
    slide.owner.mVelocity = V3(10, 0, 0);
    slide.body.mLinearMomentum = V3(100, 0, 0);
    DriveBody(slide.body, slide.owner, slide.values, {}, true, Dt);
    ExpectNear(slide.body.mLinearMomentum, V3(95, 0, 0));
    // In the air the air drag acts instead: 0.1 x 10 x 0.025 x v.
    SCar air;
    air.owner.mVelocity = V3(10, 0, 0);
    air.body.mLinearMomentum = V3(100, 0, 0);
    DriveBody(air.body, air.owner, air.values, {}, false, Dt);
    // Side drag would have taken 5 here; the loss of 0.25 shows that it does not act in the air.
    ExpectNear(air.body.mLinearMomentum, V3(99.75f, 0, 0));
}

TEST(CarController, PaintDragShrinksMomentumAndNeverReversesIt)
{
    struct Case { float drag; float left; };
    // The share lost in a frame is drag x Dt: 20 x 0.025 = 0.5 leaves half and 40 x 0.025 = 1
    // leaves nothing. For 1000 the product is 25, and without a limit the momentum would become
    // -2400.
    const Case cases[] = {{0.0f, 1.0f}, {20.0f, 0.5f}, {40.0f, 0.0f}, {1000.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCar car;
        car.owner.mVelocity = V3(0, 0, 10);
        car.body.mLinearMomentum = V3(0, 0, 100);
        car.values.linearPaintDrag = c.drag;
        DriveBody(car.body, car.owner, car.values, {}, true, Dt);
        EXPECT_NEAR(car.body.mLinearMomentum.z, 100.0f * c.left, 1e-3f) << c.drag;
    }
    // An immovable body keeps finite (zero) momentum.
    SCar wall(0.0f);
    wall.owner.mVelocity = V3(0, 0, 10);
    wall.values.linearPaintDrag = 20.0f;
    // Paint drag and the accelerator act together, so both paths meet a mass of 0.
    DriveBody(wall.body, wall.owner, wall.values, SPedals{false, false, true, false}, true, Dt);
    EXPECT_TRUE(std::isfinite(wall.body.mLinearMomentum.z));
    EXPECT_EQ(wall.body.mLinearMomentum.z, 0.0f);
}

TEST(CarController, HueRuleWrapsRoundTheCircle)
{
    const V3 red(1, 0, 0);
    EXPECT_FLOAT_EQ(Hue(red), 0.0f);
    EXPECT_NEAR(Hue(V3(0, 0, 1)), 240.0f, 1e-4f);
    // A little blue puts red just below the full circle: 360 - 60 x 0.05 = 357.
    EXPECT_NEAR(Hue(V3(1, 0, 0.05f)), 357.0f, 1e-3f);
    // Grey has equal channels and so no hue of its own; the result must still be a number, not a
    // division by zero.
    EXPECT_FLOAT_EQ(Hue(V3(0.5f, 0.5f, 0.5f)), 0.0f);
    EXPECT_TRUE(IsOwnPaint(red, V3(1, 0, 0.05f)));   // 357 degrees away, past 360
    EXPECT_TRUE(IsOwnPaint(red, V3(1, 0.066f, 0)));  // about 4 degrees
    EXPECT_FALSE(IsOwnPaint(red, V3(1, 0, 0.1f)));   // 354 degrees
    // The limit for a match lies between the 4 degrees accepted above and the 6 refused here, on
    // both sides of red.
    EXPECT_FALSE(IsOwnPaint(red, V3(1, 0.1f, 0)));   // 6 degrees
    EXPECT_FALSE(IsOwnPaint(red, V3(0, 0, 1)));
}

TEST(CarController, PaintUnderNeedsThicknessAmountAndACellInsideTheMap)
{
    // 2 x 2 cells of 10 units; the paint lies 0.5 above the ground.
    GRAPHICS::COHeightMap ground("Ground", 20, 20, 2, 2, {0, 0, 0, 0});
    GRAPHICS::COHeightMap paint("Paint", 20, 20, 2, 2, {0.5f, 0.5f, 0.5f, 0.5f});
    // Heights are given per cell, four here, but colours per vertex, nine here. The fourth
    // component is the amount of paint.
    paint.mColors.assign(static_cast<std::size_t>(paint.VertexCount()), MATH::SVector4<float>(0, 0, 1, 1));
    V3 colour;
    ASSERT_TRUE(PaintUnder(ground, paint, MATH::SVector2<float>(1.0f, 1.0f), colour));
    ExpectNear(colour, V3(0, 0, 1));
    // Half way between a painted and an unpainted column: amount 0.5, blue halved.
    for (int k = 0; k <= 2; ++k)
        paint.mColors[static_cast<std::size_t>(paint.VertexIndex(2, k))] = MATH::SVector4<float>();
    // Positions count in cells, and the amount falls evenly from 1 at column 1 to 0 at column 2.
    // At 1.5 it is 0.5, which is enough; at 1.8 it is 0.2, which is not.
    ASSERT_TRUE(PaintUnder(ground, paint, MATH::SVector2<float>(1.5f, 1.0f), colour));
    // The blended colour comes back as it is, not divided by the amount.
    ExpectNear(colour, V3(0, 0, 0.5f));
    // Too little paint there.
    EXPECT_FALSE(PaintUnder(ground, paint, MATH::SVector2<float>(1.8f, 1.0f), colour));
    // Off the map: the cell's corners lie outside, nothing is read.
    EXPECT_FALSE(PaintUnder(ground, paint, MATH::SVector2<float>(-0.5f, 1.0f), colour));
    EXPECT_FALSE(PaintUnder(ground, paint, MATH::SVector2<float>(1.0f, 2.5f), colour));
    // Paint too thin above the ground.
    GRAPHICS::COHeightMap thin("Paint", 20, 20, 2, 2, {0.005f, 0.005f, 0.005f, 0.005f});
    // With the same colours, and a point between two painted columns, only the height of 0.005 can
    // make the call fail.
    thin.mColors = paint.mColors;
    EXPECT_FALSE(PaintUnder(ground, thin, MATH::SVector2<float>(0.5f, 0.5f), colour));
    // Maps of different sizes are not compared.
    GRAPHICS::COHeightMap other("Paint", 20, 20, 1, 1, {0.5f});
    EXPECT_FALSE(PaintUnder(ground, other, MATH::SVector2<float>(0.5f, 0.5f), colour));
}

// A car that has come to a stop on flat ground drives off again with the
// accelerator held, at every frame time the main loop runs: from the
// shortest turn it allows to the longest frame the timer reports.
TEST(CarController, AStoppedCarDrivesOffAtEveryFrameTheGameRuns)
{
    for (double dt : {TIMER::CGameTimer::MIN_FRAME_TIME, 0.01, 0.016, TIMER::CGameTimer::MAX_FRAME_TIME})
    {
        SCOPED_TRACE(dt);
        PHYSICS_TEST::CWorld world;
        std::ifstream templates(TT_SOURCE_DIR "/data/physicstemplates.obt");
        ASSERT_GT(world.mEngine->ReadTemplates(templates), 0);
        world.Ground(64, 1000.0f, 1.0f, nullptr);
        PHYSICS::CRigidBody* body = world.Body("Car", V3(200.0f, 8.0f, 200.0f));
        CGameObject& car = *body->mOwner;
        TIMER::CGameTimer timer("World Timer");
        timer.SetValue(TIMER::CGameTimer::MAX_FRAME_TIME);
        for (int f = 0; f < 200; ++f) // dropped, it settles and stops
            world.mEngine->Update();
        const V3 settled = car.mPosition;
        world.mEngine->Update();
        ASSERT_FALSE(body->mContacts.empty());
        ASSERT_EQ((car.mPosition - settled).LengthSquaredD(), 0.0);

        SCarValues values;
        values.linearAccel = 200.0f;
        values.sideDrag = 2.0f;
        SPedals pedals;
        pedals.accelerate = true;
        timer.SetValue(dt);
        const V3 start = car.mPosition;
        for (int f = 0; f < static_cast<int>(1.0 / dt); ++f)
        {
            DriveBody(*body, car, values, pedals, !body->mContacts.empty(), static_cast<float>(dt));
            world.mEngine->Update();
        }
        EXPECT_GT((car.mPosition - start).Length(), 20.0f);
    }
}
