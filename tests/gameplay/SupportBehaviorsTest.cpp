#include "core/BaseObject.h"
#include "core/GameObject.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "render/HeightMap.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/Behavior.h"
#include "gameplay/SupportBehaviors.h"

#include <gtest/gtest.h>

#include <memory>

using V = MATH::SVector3<float>;

TEST(Shadowing, NearVisibleObjectsCastMeasuredOnTheGround)
{
    struct Case { bool visible; V object; bool casts; };
    const V camera(100, 50, 100);
    const Case cases[] = {
        {true, V(100, 0, 100), true},
        {true, V(499, 0, 100), true},      // 399 away
        {true, V(500, 0, 100), false},     // exactly 400: not below
        {true, V(501, 0, 100), false},     // 401 away
        {true, V(100, 5000, 399), true},   // height does not count
        {false, V(100, 0, 100), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BEHAVIOR::CastsShadow(c.visible, c.object, camera), c.casts) << c.object.x << "," << c.object.z;
}

TEST(Shadowing, TheRegistryPrototypeRunsTheRuleAndIgnoresOtherOwners)
{
    BEHAVIOR::CBehavior* shadowing = BEHAVIOR::GetBehavior("Shadowing");
    ASSERT_NE(shadowing, nullptr);
    EXPECT_EQ(shadowing->mStateFunc, &BEHAVIOR::Shadowing);
    // Without a race level or with an owner that is no world object nothing happens.
    CBaseObject plain("plain");
    shadowing->Execute(&plain);
    shadowing->Execute(nullptr);
}

namespace
{
// A frame time a float holds exactly, so the count of frames is exact.
constexpr float Dt = 0.03125f;
}

TEST(AutoRight, RightsAnUpsideDownCarAfterOneAndAHalfSecondsOnlyOnTheGround)
{
    // Upside down on the ground: the first frame starts the wait, then the
    // clock runs down by dt each frame; righting comes at 1.5 s.
    float righting = 0.0f, timer = 0.0f;
    EXPECT_FALSE(BEHAVIOR::StepAutoRight(-1.0f, true, Dt, righting, timer));
    EXPECT_EQ(righting, 1.0f);
    EXPECT_FLOAT_EQ(timer, 1.5f);
    int frames = 0;
    while (!BEHAVIOR::StepAutoRight(-1.0f, true, Dt, righting, timer) && frames < 1000)
        ++frames;
    EXPECT_EQ(frames + 1, 48); // 48 x 1/32 s = 1.5 s
    // Timed out in the air: the righting waits for the ground.
    righting = 0.0f;
    BEHAVIOR::StepAutoRight(-1.0f, true, Dt, righting, timer);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(BEHAVIOR::StepAutoRight(-1.0f, false, Dt, righting, timer));
    EXPECT_EQ(righting, 1.0f);
    EXPECT_TRUE(BEHAVIOR::StepAutoRight(-1.0f, true, Dt, righting, timer));
}

TEST(AutoRight, ACarThatTipsBackOrLiesOnItsSideIsLeftAlone)
{
    float righting = 0.0f, timer = 0.0f;
    BEHAVIOR::StepAutoRight(-1.0f, true, Dt, righting, timer);
    // Back on its wheels by itself within the wait: cancelled.
    EXPECT_FALSE(BEHAVIOR::StepAutoRight(0.5f, true, Dt, righting, timer));
    EXPECT_EQ(righting, 0.0f);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(BEHAVIOR::StepAutoRight(0.5f, true, Dt, righting, timer));
    // Exactly on its side: never started.
    float sideRighting = 0.0f, sideTimer = 0.0f;
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(BEHAVIOR::StepAutoRight(0.0f, true, Dt, sideRighting, sideTimer));
    EXPECT_EQ(sideRighting, 0.0f);
    // Upside down in the air: not started either.
    float airRighting = 0.0f, airTimer = 0.0f;
    EXPECT_FALSE(BEHAVIOR::StepAutoRight(-1.0f, false, Dt, airRighting, airTimer));
    EXPECT_EQ(airRighting, 0.0f);
}

TEST(AutoRight, FacesTheCameraHeadingOrFallsBackWhenItLooksStraightDown)
{
    auto forwardOf = [](const MATH::SMatrix16& r) { return V(r.At(0, 2), r.At(1, 2), r.At(2, 2)); };
    auto upOf = [](const MATH::SMatrix16& r) { return V(r.At(0, 1), r.At(1, 1), r.At(2, 1)); };
    MATH::SMatrix16 r = BEHAVIOR::RightingOrientation(V(3, -2, 4), V(1, 0, 0));
    EXPECT_NEAR(forwardOf(r).x, 0.6f, 1e-5f);
    EXPECT_NEAR(forwardOf(r).z, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(upOf(r).y, 1.0f);
    // Straight down: the car's own forward axis, flattened.
    r = BEHAVIOR::RightingOrientation(V(0, -5, 0), V(-1, 0.5f, 0));
    EXPECT_NEAR(forwardOf(r).x, -1.0f, 1e-5f);
    // Neither has a heading: +z.
    r = BEHAVIOR::RightingOrientation(V(0, -5, 0), V(0, 1, 0));
    EXPECT_NEAR(forwardOf(r).z, 1.0f, 1e-5f);
    // The side axis completes a right-handed frame.
    const V side(r.At(0, 0), r.At(1, 0), r.At(2, 0));
    EXPECT_NEAR(side.x, 1.0f, 1e-5f);
}

TEST(MagneticGround, PullsNearSpheresPushesFarOnesAndStaysOnTheMap)
{
    const MATH::STriangle flat(V(0, 0, 0), V(0, 0, 10), V(10, 0, 0));
    float gap = -1.0f;
    MATH::SSphere s{V(2, 5, 2), 1.0f};
    ASSERT_TRUE(BEHAVIOR::SphereAboveTriangle(flat, s, gap));
    EXPECT_FLOAT_EQ(gap, 4.0f);
    // Outside the triangle: no hit, the gap untouched.
    gap = -1.0f;
    EXPECT_FALSE(BEHAVIOR::SphereAboveTriangle(flat, MATH::SSphere{V(9, 5, 9), 1.0f}, gap));
    EXPECT_EQ(gap, -1.0f);
    // Sunk into the ground: not above it.
    EXPECT_FALSE(BEHAVIOR::SphereAboveTriangle(flat, MATH::SSphere{V(2, 0.5f, 2), 1.0f}, gap));

    const V up(0, 1, 0);
    EXPECT_FLOAT_EQ(BEHAVIOR::MagneticImpulse(4.0f, up).y, -360.0f);  // pulled down, harder when closer
    EXPECT_FLOAT_EQ(BEHAVIOR::MagneticImpulse(1.0f, up).y, -540.0f);
    EXPECT_NEAR(BEHAVIOR::MagneticImpulse(10.0f, up).y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(BEHAVIOR::MagneticImpulse(12.0f, up).y, 120.0f);  // pushed away beyond 10

    // A flat 4 x 4 map of 40 units; a sphere over its last cell and one off
    // the map: the first is pulled, the second left alone, nothing is read
    // past the map's vertices.
    GRAPHICS::COHeightMap map("Ground", 40, 40, 4, 4, std::vector<float>(16, 0.0f));
    PHYSICS::CRigidBodyTemplate tmpl("Car", {{0, 0, 0, 1, 1}}, 1.0f);
    CGameObject owner("Car", V(-19.5f, 3, 19.5f));
    PHYSICS::CRigidBody body("Body", &tmpl, &owner);
    BEHAVIOR::HoldSpheresDown(body, map, V());
    EXPECT_FLOAT_EQ(body.mLinearMomentum.y, -(1.0f - 0.1f * 2.0f) * 600.0f);
    owner.mPosition = V(500, 3, 500);
    body.mLinearMomentum = V();
    BEHAVIOR::HoldSpheresDown(body, map, V());
    EXPECT_EQ(body.mLinearMomentum.y, 0.0f);
}

TEST(PlayerFlagsInit, WritesTheDrivingValuesOnceAndEnds)
{
    BEHAVIOR::CBehavior* init = BEHAVIOR::GetBehavior("PlayerFlagsInit")->Clone();
    CWorldObject car("Car", V());
    init->Execute(&car);
    EXPECT_TRUE(init->mRemoved);
    EXPECT_EQ(car.mFlags["BaseAccel"], 200.0f);
    EXPECT_EQ(car.mFlags["LinearAccel"], 200.0f);
    EXPECT_EQ(car.mFlags["TurnSpeed"], 6.0f);
    EXPECT_EQ(car.mFlags["SideDrag"], 2.0f);
    EXPECT_FLOAT_EQ(car.mFlags["AirDrag"], 0.1f);
    EXPECT_EQ(car.mFlags["Minutes"], 3.0f);
    EXPECT_EQ(car.mFlags.count("Seconds"), 0u);
    EXPECT_EQ(car.mFlags.count("Milliseconds"), 0u);
    // Owners of another kind are left alone and the behaviour stays.
    BEHAVIOR::CBehavior* other = BEHAVIOR::GetBehavior("PlayerFlagsInit")->Clone();
    CBaseObject plain("plain");
    other->Execute(&plain);
    other->Execute(nullptr);
    EXPECT_FALSE(other->mRemoved);
    EXPECT_TRUE(plain.mFlags.empty());
    delete init;
    delete other;
}

TEST(IdBehaviors, EachTakesAnIdOfItsKindIntoTheNameOnce)
{
    ID::CIDManager& ids = ID::CIDManager::Instance();
    ids.Reset();
    struct Case { const char* key; bool local, ai, turret; };
    const Case cases[] = {
        {"LocalPlayerGetID", true, false, false},
        {"AIPlayerGetID", false, true, false},
        {"TurretAcquireID", false, false, true},
        {"GetID", false, false, false},
    };
    for (const Case& c : cases)
    {
        CWorldObject object("Thing", V());
        std::unique_ptr<BEHAVIOR::CBehavior> b(BEHAVIOR::GetBehavior(c.key)->Clone());
        b->Execute(&object);
        EXPECT_TRUE(b->mRemoved) << c.key;
        const std::uint32_t id = ID::GetIDFromName(object.mName);
        ASSERT_NE(id, 0u) << c.key;
        EXPECT_EQ(object.mName, "Thing" + ID::IDToHex(id)) << c.key;
        EXPECT_EQ(ids.IsLocalPlayer(id), c.local) << c.key;
        EXPECT_EQ(ids.IsAIPlayer(id), c.ai) << c.key;
        EXPECT_EQ(ids.IsTurret(id), c.turret) << c.key;
    }
    ids.Reset();
}
