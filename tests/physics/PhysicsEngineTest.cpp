/*
 * Drives the physics engine through small worlds and checks integration, rest thresholds, body
 * order, falling out of the world, removal and long settling runs. The owner object holds position
 * and velocity, while the body holds momentum, so tests set one and often read the other. Time
 * enters in two ways: Step takes its length directly, and Update takes the frame time from the
 * global world timer, so tests that rely on Update first create a timer named "World Timer".
 */
#include "PhysicsTestSupport.h"

#include "core/GameTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace PHYSICS;
using MATH::SVector3f;

// The inner scope ends the world's life before the last check, so the test sees Instance set while
// an engine exists and null again after its destruction.
TEST(PhysicsEngine, NodesInstanceAndTemplates)
{
    {
        PHYSICS_TEST::CWorld world;
        CPhysicsEngine& e = *world.mEngine;
        EXPECT_EQ(CPhysicsEngine::Instance, &e);
        EXPECT_EQ(e.mName, "Physics Engine");
        EXPECT_FALSE(e.IsVisible());
        ASSERT_NE(e.mChild, nullptr);
        EXPECT_EQ(e.mChild->mName, "Rigid Body Templates");
        EXPECT_EQ(e.mChild->mState, 0);
        EXPECT_EQ(e.mChild->mNext->mName, "Rigid Bodies");
        EXPECT_EQ(e.mCellWidth, 40.0f);
        EXPECT_EQ(e.mNextCollisionGroup, 1);
        EXPECT_NE(e.FindTemplate("Ball"), nullptr);
        EXPECT_EQ(e.FindTemplate("ball"), nullptr); // names match exactly
        EXPECT_EQ(e.Clone(), nullptr);
    }
    EXPECT_EQ(CPhysicsEngine::Instance, nullptr);
}

TEST(PhysicsEngine, OneFreeFallStepExactly)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* b = world.Body("Big", {1, 50, 2});
    CRigidBody* still = world.Body("Big", {100, 50, 2});
    still->mGravity = 0;
    const float h = 0.01f;
    world.mEngine->Step(h);
    // v = -200 h, damped by 0.4 h, then x += v h.
    const float v = (-200.0f * h) - (-200.0f * h) * (0.4f * h);
    // With h = 0.01 gravity gives -2 and damping takes back 0.008, so v = -1.992. The position
    // moves by this new velocity, to 49.98008, and the momentum is v times the mass 4, or -7.968.
    EXPECT_FLOAT_EQ(b->mOwner->mVelocity.y, v);
    EXPECT_FLOAT_EQ(b->mOwner->mPosition.y, 50.0f + v * h);
    EXPECT_FLOAT_EQ(b->mLinearMomentum.y, v * 4.0f);
    EXPECT_EQ(still->mOwner->mPosition, SVector3f(100, 50, 2));
    EXPECT_EQ(still->mLinearMomentum, SVector3f());
    EXPECT_EQ(world.mEngine->mStepLength, h);
}

TEST(PhysicsEngine, FrameIsTwoHalfSteps)
{
    PHYSICS_TEST::CWorld world;
    TIMER::CGameTimer timer("World Timer");
    // The timer is not passed to the engine, so SetValue below can only matter if this global
    // pointer leads to it.
    ASSERT_EQ(TIMER::CGameTimer::pWorldTimer, &timer);
    CRigidBody* a = world.Body("Big", {0, 50, 0});
    timer.SetValue(0.02);
    // The body's own owner serves as a leftover contact. In free air no new one replaces it, so an
    // empty list proves the clearing.
    a->mContacts.push_back(a->mOwner);
    world.mEngine->Update();
    EXPECT_FLOAT_EQ(world.mEngine->mStepLength, 0.01f);
    EXPECT_TRUE(a->mContacts.empty()); // emptied at the start of the frame

    // Two sub-steps of 0.01 land where Step(0.01) twice lands.
    CRigidBody* b = world.Body("Big", {50, 50, 0});
    // Taken now because the Step calls below move `a` further. From here b gets two steps from
    // rest at the same height, just as `a` had.
    const float ya = a->mOwner->mPosition.y - 50;
    world.mEngine->mState &= ~OBJECT_STATE_ACTIVE; // paused: nothing moves
    world.mEngine->Update();
    EXPECT_EQ(b->mOwner->mPosition.y, 50.0f);
    world.mEngine->mState |= OBJECT_STATE_ACTIVE;
    world.mEngine->Step(0.01f);
    world.mEngine->Step(0.01f);
    EXPECT_FLOAT_EQ(b->mOwner->mPosition.y - 50, ya);

    // Slow frames never make sub-steps above 0.025.
    timer.SetValue(0.08);
    world.mEngine->Update();
    EXPECT_EQ(world.mEngine->mStepLength, 0.025f);
}

TEST(PhysicsEngine, RestThresholds)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    CRigidBody* b = world.Body("Ball", {0, 30, 0});
    b->mGravity = 0;
    b->mDamping = 0;
    // The flag is set by hand, with the ball far above the ground, because the thresholds apply to
    // touching bodies. Gravity and damping are off so that the momenta below reach the thresholds
    // unchanged.
    b->mTouching = true;
    b->mLinearMomentum = {0.7f, 0, 0.7f}; // squared speed 0.98
    b->mAngularMomentum = {0.009f, 0.01f, -0.0099f};
    // The body inertia of Ball is the identity.
    world.mEngine->Step(0.01f);
    EXPECT_EQ(b->mOwner->mVelocity, SVector3f());
    // Linear velocity is cleared as a whole by its squared length, but spin is cut per component:
    // 0.009 and -0.0099 drop to 0, while exactly 0.01 stays.
    EXPECT_EQ(b->mOwner->mAngularVelocity, SVector3f(0, 0.01f, 0));

    // In the air nothing is stopped: short steps of gravity still add up.
    CRigidBody* falling = world.Body("Ball", {20, 30, 0});
    for (int i = 0; i < 100; ++i)
        world.mEngine->Step(0.002f); // 0.4 of speed per step, under the threshold
    // Without damping 100 steps of 0.4 would reach -40. The fall is about 4 units, so a ball that
    // starts at 30 does not meet the ground.
    EXPECT_LT(falling->mOwner->mVelocity.y, -30.0f);
}

TEST(PhysicsEngine, FasterBodiesFirstEqualSpeedsKeepOrder)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* slow1 = world.Body("Ball", {0, 50, 0});
    CRigidBody* fast = world.Body("Ball", {10, 50, 0});
    CRigidBody* slow2 = world.Body("Ball", {20, 50, 0});
    // At mass 1 this is a speed of 100. The other two gain the same falling speed, so slow1 stays
    // ahead of slow2 only if the sort keeps the order of equals.
    fast->mLinearMomentum = {0, 0, 100};
    world.mEngine->Step(0.01f);
    ASSERT_EQ(world.mEngine->mBodies.size(), 3u);
    EXPECT_EQ(world.mEngine->mBodies[0], fast);
    EXPECT_EQ(world.mEngine->mBodies[1], slow1);
    EXPECT_EQ(world.mEngine->mBodies[2], slow2);
}

TEST(PhysicsEngine, OutOfWorldRespawnOrRemoval)
{
    PHYSICS_TEST::CWorld world;
    world.mEngine->mIsPlayer = [](const CGameObject* o) { return o->mName == "Player"; };
    // Starts just above -100: in 0.0125 it gains about 2.5 of downward speed and sinks about 0.03,
    // so it crosses the limit during the step. The shot is below it from the start.
    CRigidBody* car = world.Body("Big", {5, -99.99f, 5});
    car->mOwner->mName = "Player";
    car->mLinearMomentum = {40, 0, 0};
    CRigidBody* shot = world.Body("Ball", {5, -100.5f, 5});
    CRigidBody* high = world.Body("Ball", {5, 10, 5});
    world.mEngine->Step(0.0125f);
    EXPECT_EQ(car->mOwner->mPosition, SVector3f(0, 200, 0));
    // 40 over mass 4 is a speed of 10, and damping takes half a percent, which leaves 9.95.
    EXPECT_GT(car->mOwner->mVelocity.x, 9.0f); // keeps its motion
    EXPECT_TRUE(shot->mOwner->IsDead());
    EXPECT_FALSE(shot->mOwner->IsVisible());
    EXPECT_FALSE(high->mOwner->IsDead());

    // Without a player table everything that falls out is removed.
    world.mEngine->mIsPlayer = nullptr;
    car->mOwner->mPosition = {0, -150, 0};
    world.mEngine->Step(0.0125f);
    EXPECT_TRUE(car->mOwner->IsDead());
}

TEST(PhysicsEngine, RemovedBodiesLeaveNoTrace)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    // Radius 1 at height 0.9 reaches 0.1 into the ground, and centres 1.5 apart overlap by 0.5, so
    // one Collide call has both the ground and the other ball to find.
    CRigidBody* a = world.Body("Ball", {0, 0.9f, 3});
    CRigidBody* b = world.Body("Ball", {0, 0.9f, 4.5f});
    a->mOwner->mVelocity = {0, -2, 0};
    a->mLinearMomentum = {0, -2, 0};
    world.mEngine->Collide(a);
    ASSERT_FALSE(world.mEngine->mRestingContacts.empty());
    ASSERT_NE(std::find(a->mContacts.begin(), a->mContacts.end(), b->mOwner), a->mContacts.end());

    // The cell pointer is taken first so that the cell itself can be searched after b has left it.
    GridNode* cell = b->mGridCells[0];
    world.mEngine->RemoveBody(b);
    EXPECT_EQ(std::find(a->mContacts.begin(), a->mContacts.end(), b->mOwner), a->mContacts.end());
    for (const SContact* c : world.mEngine->mRestingContacts)
        EXPECT_TRUE(c->mBodyA != b && c->mBodyB != b);
    EXPECT_EQ(std::find(cell->mBodies.begin(), cell->mBodies.end(), b), cell->mBodies.end());
    EXPECT_EQ(world.mEngine->mBodies.size(), 1u);

    // A level switch drops the grid and the old level's pointers: the next
    // steps neither collide nor read the deleted level.
    world.mEngine->ResetEngine();
    EXPECT_TRUE(world.mEngine->mRestingContacts.empty());
    EXPECT_TRUE(world.mEngine->mGrid.empty());
    EXPECT_EQ(world.mEngine->mGroundMap, nullptr);
    EXPECT_EQ(world.mEngine->mCollisionSurfaces, nullptr);
    EXPECT_TRUE(a->mGridCells.empty());
    // CWorld's destructor deletes these pointers too, so each is set to null after its delete.
    delete world.mGround;
    world.mGround = nullptr;
    delete world.mSurfaces;
    world.mSurfaces = nullptr;
    world.mEngine->Step(0.0125f);
    EXPECT_TRUE(a->mContacts.empty() ||
                std::find(a->mContacts.begin(), a->mContacts.end(), nullptr) == a->mContacts.end());
}

namespace
{
// A plane tilted about z: heights rise by `rise` per column.
float Tilt(int c, int)
{
    // Column 19, the last of 20, gives 0.95, which stays within the 0..1 range that Ground
    // expects.
    return c * 0.05f;
}

struct SSlopeRun
{
    SVector3f start, end;
    bool touching;
};

SSlopeRun RunOnSlope(const char* tmpl, float seconds)
{
    PHYSICS_TEST::CWorld world;
    TIMER::CGameTimer timer("World Timer");
    // 20 cells of 10 units rising 0.05 * 40 = 2 units per cell: a slope of
    // about 11 degrees along x.
    world.Ground(20, 200, 40, Tilt);
    GRAPHICS::COHeightMap* map = static_cast<GRAPHICS::COHeightMap*>(world.mGround->mChild);
    const MATH::SVector2<float> g = map->WorldToGrid({5, 5});
    const float ground = map->GetHeight(g);
    CRigidBody* b = world.Body(tmpl, {5, ground + 6, 5});
    timer.SetValue(0.025);
    for (int i = 0; i < 40; ++i) // settle
        world.mEngine->Update();
    SSlopeRun run;
    run.start = b->mOwner->mPosition;
    for (int i = 0; i < int(seconds / 0.025f); ++i)
        world.mEngine->Update();
    run.end = b->mOwner->mPosition;
    run.touching = !b->mContacts.empty();
    return run;
}
}

TEST(PhysicsEngine, BodyOnASlopeStaysPut)
{
    // Friction 1.0 holds a ball on an 11 degree slope for 10 s.
    const SSlopeRun run = RunOnSlope("Ball", 10.0f);
    EXPECT_TRUE(run.touching);
    EXPECT_LT((run.end - run.start).Length(), 0.01f) << run.start << " -> " << run.end;
    EXPECT_TRUE(std::isfinite(run.end.x));
}

namespace
{
float Hills(int c, int r)
{
    // Values stay within 0.25 to 0.75, so at a scale of 40 the surface lies between 10 and 30
    // units, below the start heights of the cars and shots.
    return 0.5f + 0.25f * std::sin(c * 0.3f) * std::cos(r * 0.2f);
}
}

TEST(PhysicsEngine, CarsAndShotsSettleOnHillsWithoutLeavingTheGround)
{
    PHYSICS_TEST::CWorld world;
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt");
    ASSERT_GT(world.mEngine->ReadTemplates(in), 0);
    TIMER::CGameTimer timer("World Timer");
    timer.SetValue(0.025);
    GRAPHICS::COHeightMap* map = world.Ground(64, 1000, 40, Hills);
    std::vector<CRigidBody*> bodies;
    for (int i = 0; i < 8; ++i)
        bodies.push_back(world.Body("Car", {-300.0f + 80 * i, 80, 0}));
    bodies[1]->mOwner->mPosition = bodies[0]->mOwner->mPosition + SVector3f(0, 15, 0); // stacked
    bodies[2]->mLinearMomentum = {0, 0, 2000};                                         // driving off
    for (int i = 0; i < 40; ++i)
    {
        CRigidBody* shot = world.Body("PaintShot", {-300.0f + 15 * i, 60, 50});
        shot->mLinearMomentum = {std::cos(i * 1.0f) * 50, 20, std::sin(i * 1.0f) * 50};
        bodies.push_back(shot);
    }
    std::vector<SVector3f> before;
    for (int frame = 0; frame < 400; ++frame)
    {
        // Recorded before this frame's Update: 360 frames of 0.025, or 9 s, have passed, and 40
        // frames, one second, remain for the drift check.
        if (frame == 360)
            for (CRigidBody* b : bodies)
                before.push_back(b->mOwner->mPosition);
        world.mEngine->Update();
    }
    for (std::size_t i = 0; i < bodies.size(); ++i)
    {
        const SVector3f p = bodies[i]->mOwner->mPosition;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        const float ground = map->GetHeight(map->WorldToGrid({p.x, p.z}));
        // The centre of mass stays above the surface, and after 9 s all is still.
        EXPECT_GT(p.y, ground) << i;
        // `before` was filled in the order of `bodies`, so index i means the same body in both: 0
        // to 7 are cars, the rest shots.
        EXPECT_LT((p - before[i]).Length(), 0.05f) << i << " " << before[i] << " -> " << p;
        EXPECT_FALSE(bodies[i]->mOwner->IsDead()) << i;
    }
}
