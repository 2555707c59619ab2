/*
 * Checks single bodies: impulses, velocity changes in world and body space, creation and copying,
 * template swaps and the upkeep of the rotation matrix. Momentum is the stored state, and
 * UpdateVelocities turns it into the owner's velocities, so tests read and write momentum directly
 * and call the update methods by hand where they need them. A CWorld supplies the templates and
 * has to exist before bodies are made.
 */
#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PHYSICS;
using MATH::SVector3f;
using PHYSICS_TEST::ExpectNear;

namespace
{
// 90 degrees about y: body +z (forward) points along world +x.
void TurnQuarterAboutY(CRigidBody& b)
{
    // The matrix is written directly, so the inertia matrices that depend on it are refreshed by
    // hand, the world inertia before its inverse.
    b.mOrientation.Set({0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1});
    b.UpdateWorldInertia();
    b.UpdateInverseInertia();
}
}

TEST(RigidBody, ImpulseTable)
{
    PHYSICS_TEST::CWorld world;
    struct Case
    {
        const char* what;
        SVector3f offset, J;
        SVector3f dp, dL;
    };
    // Away from the centre, momentum gains the part of J along the offset r: for r = (1, 1, 0) and
    // J = (4, 0, 0) that is r * 4/2 = (2, 2, 0). Spin gains r x J only when its length is above
    // 3000; in the oblique case it is 4, so nothing is added.
    const Case cases[] = {
        {"at the centre: momentum only", {0, 0, 0}, {1000, 5, 0}, {1000, 5, 0}, {0, 0, 0}},
        {"above, sideways: projection is 0, torque 1000 not above 3000", {0, 1, 0}, {1000, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"above, along r: all of it", {0, 2, 0}, {0, 7, 0}, {0, 7, 0}, {0, 0, 0}},
        {"torque exactly 3000 adds nothing", {0, 1, 0}, {3000, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"torque above 3000 adds r x J", {0, 1, 0}, {4000, 0, 0}, {0, 0, 0}, {0, 0, -4000}},
        {"oblique: projection on r", {1, 1, 0}, {4, 0, 0}, {2, 2, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CRigidBody* b = world.Body("Ball", {10, 20, 30});
        b->ApplyImpulse(b->mOwner->mPosition + c.offset, c.J);
        ExpectNear(b->mLinearMomentum, c.dp);
        ExpectNear(b->mAngularMomentum, c.dL);
    }
}

TEST(RigidBody, VelocityChangesInWorldAndBodySpace)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* b = world.Body("Big", {0, 0, 0}); // mass 4
    b->AddVelocity({0, -5, 0});
    ExpectNear(b->mLinearMomentum, {0, -20, 0});

    TurnQuarterAboutY(*b);
    // Clears the -20 left from above, so the next check sees the local change alone: 2 forward
    // times mass 4 gives 8 along world x.
    b->mLinearMomentum = {};
    b->AddLocalVelocity({0, 0, 2}); // forward
    ExpectNear(b->mLinearMomentum, {8, 0, 0});

    // Body inertia of "Big": diag(1, 1, 1) (its one point sits at the origin).
    b->AddLocalAngularVelocity({0, 3, 0});
    ExpectNear(b->mAngularMomentum, {0, 3, 0});
    b->UpdateVelocities();
    ExpectNear(b->mOwner->mVelocity, {2, 0, 0});
    ExpectNear(b->mOwner->mAngularVelocity, {0, 3, 0});

    b->ApplyLocalImpulse({0, 0, 0}, {0, 0, 1});
    // An impulse is already momentum, so the mass does not enter: 8 + 1 = 9.
    ExpectNear(b->mLinearMomentum, {9, 0, 0});
}

TEST(RigidBody, UnknownTemplateMakesNoBody)
{
    PHYSICS_TEST::CWorld world;
    CGameObject owner("x", {});
    CORE::DrainDebugStream();
    EXPECT_EQ(CRigidBody::Create("x", "NoSuchTemplate", &owner), nullptr);
    EXPECT_EQ(CPhysicsObject::Create("", &owner), nullptr);
    const std::string debug = CORE::DrainDebugStream();
    EXPECT_NE(debug.find("PHYSICS:"), std::string::npos);
    EXPECT_NE(debug.find("NoSuchTemplate"), std::string::npos);

    CPhysicsObject* p = CPhysicsObject::Create("Ball", &owner);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mBody->mName, "Ball");
    EXPECT_EQ(p->mBody->mOwner, &owner);
    delete p;
}

TEST(RigidBody, HandlesCopyRegisterAndUnregister)
{
    PHYSICS_TEST::CWorld world;
    CPhysicsObject empty;
    CPhysicsObject emptyCopy(empty);
    EXPECT_EQ(emptyCopy.mBody, nullptr);
    // A handle without a body marks itself registered but adds nothing to the engine; the count of
    // 1 further down would show it otherwise.
    emptyCopy.Simulate();
    EXPECT_TRUE(emptyCopy.mRegistered);

    CGameObject owner("car", {1, 2, 3}), other("car2", {});
    {
        CPhysicsObject handle(CRigidBody::Create("Trio", "Trio", &owner));
        handle.mBody->mLinearMomentum = {1, 2, 3};
        handle.mBody->AddCollisionGroup(5);
        handle.Simulate();
        handle.Simulate();
        EXPECT_EQ(world.mEngine->mBodies.size(), 1u);

        // The copy gets a body of its own with the same motion and friction, but neither the
        // collision groups nor the registration, so it needs its own Simulate call.
        CPhysicsObject copy(handle);
        copy.SetParent(&other);
        ASSERT_NE(copy.mBody, handle.mBody);
        EXPECT_EQ(copy.mBody->mOwner, &other);
        EXPECT_EQ(copy.mBody->mLinearMomentum, SVector3f(1, 2, 3));
        EXPECT_TRUE(copy.mBody->mCollisionGroups.empty());
        EXPECT_EQ(copy.mBody->mFriction.size(), 3u);
        EXPECT_FALSE(copy.mRegistered);
        copy.Simulate();
        EXPECT_EQ(world.mEngine->mBodies.size(), 2u);
    }
    EXPECT_TRUE(world.mEngine->mBodies.empty());
}

TEST(RigidBody, TemplateSwapFollowsTheNewShape)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* b = world.Body("Trio", {0, 50, 0});
    ASSERT_EQ(b->mFriction.size(), 3u);
    b->SetTemplate(world.mEngine->FindTemplate("Immobile"));
    // Friction is held per sphere, so the list must shrink from 3 entries to 1 together with the
    // shape.
    EXPECT_EQ(b->mFriction, std::vector<float>(1, 1.0f));
    EXPECT_EQ(b->Mass(), 0.0f);
    EXPECT_EQ(b->mWorldInertia.At(0, 0), 1.0f); // Immobile: identity inertia
    // A step now leaves it where it is, and collision reads only one sphere.
    world.mEngine->Step(0.0125f);
    EXPECT_EQ(b->mOwner->mPosition, SVector3f(0, 50, 0));
}

TEST(RigidBody, OrientationStaysARotation)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* b = world.Body("Trio", {0, 0, 0});
    struct Case { SVector3f w; float h; };
    // The second case turns about 2.5 radians per step (speed 99 times 0.025), and the last two go
    // far beyond a full turn. The orientation is not reset, so each case starts from what the one
    // before it left.
    const Case cases[] = {{{0, 2, 0}, 0.0125f}, {{50, -30, 80}, 0.025f}, {{1e6f, 0, 0}, 0.025f}, {{0, 0, 1e30f}, 1}};
    for (const Case& c : cases)
    {
        b->mOwner->mAngularVelocity = c.w;
        for (int i = 0; i < 50; ++i)
            b->UpdateOrientation(c.h);
        const double det = MATH::Determinant3x3(b->mOrientation);
        EXPECT_TRUE(std::isfinite(det));
        EXPECT_LE(std::fabs(1.0 - std::fabs(det)), 0.05 + 1e-6);
        b->UpdateWorldInertia();
        b->UpdateInverseInertia();
        for (float f : b->mInverseWorldInertia.m)
            ASSERT_TRUE(std::isfinite(f));
    }
    // A collapsed matrix (all columns along one axis) still gives a rotation.
    b->mOrientation.Set({1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1});
    // Without spin the step adds no rotation, so the valid matrix that comes out is owed to the
    // correction in UpdateOrientation alone.
    b->mOwner->mAngularVelocity = {};
    b->UpdateOrientation(0.01f);
    EXPECT_NEAR(MATH::Determinant3x3(b->mOrientation), 1.0, 1e-5);
}
