/*
 * Checks how a world object and its physics body stay tied together, using a test world set up at
 * the start of each test. The first test sets an angle vector, attaches a body by template name
 * and reads the facing back from the body's orientation matrix. The second clones such an object,
 * maps a world point into its model space, then resets its momentum by command.
 */
#include "core/WorldObject.h"
#include "physics/RigidBody.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Reads down the rows of one column: column 1 is compared with the up axis and column 2 with the
// facing.
MATH::SVector3<float> Column(const MATH::SMatrix16& m, int c)
{
    return MATH::SVector3<float>(m.At(0, c), m.At(1, c), m.At(2, c));
}

void ExpectNear(const MATH::SVector3<float>& a, const MATH::SVector3<float>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}
}

TEST(WorldPhysics, BodyFacesAlongTheAngleVectorOrKeepsItsOwnOrientation)
{
    PHYSICS_TEST::CWorld world;
    struct SCase { MATH::SVector3<float> angle; MATH::SVector3<float> facing; };
    // Only the direction of the angle counts: (2, 0, 0) must give the unit facing (1, 0, 0). A
    // zero or purely vertical angle has no horizontal heading, so +z is expected.
    for (const SCase& c : {SCase{{0, 0, 0}, {0, 0, 1}}, SCase{{2, 0, 0}, {1, 0, 0}}, SCase{{0, 3, 0}, {0, 0, 1}}})
    {
        CWorldObject car("car", MATH::SVector3<float>());
        car.mAngle = c.angle;
        car.SetPhysicsObject("Ball");
        // ASSERT leaves the test on failure, so the dereferences below never meet a null pointer.
        ASSERT_NE(car.mPhysicsObject, nullptr);
        ASSERT_NE(car.mPhysicsObject->mBody, nullptr);
        EXPECT_EQ(car.mPhysicsObject->mBody->mOwner, &car);
        const MATH::SMatrix16& r = car.mPhysicsObject->mBody->mOrientation;
        ExpectNear(Column(r, 2), c.facing);
        ExpectNear(Column(r, 1), MATH::SVector3<float>(0, 1, 0));
    }
    CWorldObject none("none", MATH::SVector3<float>());
    TakeDebugText();
    none.SetPhysicsObject("No Such Template");
    EXPECT_EQ(none.mPhysicsObject, nullptr);
    // Attach a real body first, so that the empty name has something to clear.
    none.SetPhysicsObject("Ball");
    none.SetPhysicsObject("");
    EXPECT_EQ(none.mPhysicsObject, nullptr) << "an empty name clears the old one";
}

TEST(WorldPhysics, CloneGetsItsOwnBodyAndModelSpaceUndoesThePlacement)
{
    PHYSICS_TEST::CWorld world;
    CWorldObject car("car", MATH::SVector3<float>(10, 0, 5));
    car.mAngle = MATH::SVector3<float>(1, 0, 0);
    car.SetPhysicsObject("Ball");
    ASSERT_NE(car.mPhysicsObject, nullptr);

    std::unique_ptr<CBaseObject> copy(car.Clone());
    auto* c = static_cast<CWorldObject*>(copy.get());
    ASSERT_NE(c->mPhysicsObject, nullptr);
    EXPECT_NE(c->mPhysicsObject, car.mPhysicsObject);
    ASSERT_NE(c->mPhysicsObject->mBody, nullptr);
    EXPECT_NE(c->mPhysicsObject->mBody, car.mPhysicsObject->mBody);
    EXPECT_EQ(c->mPhysicsObject->mBody->mOwner, c);

    // A point 5 units ahead of the car (it faces +x) is (0, 0, 5) in model space.
    const MATH::SMatrix16 m = car.MatrixToModelSpace();
    // The offset from the car is (15, 0, 5) - (10, 0, 5) = (5, 0, 0); w = 1 makes the translation
    // apply.
    const MATH::SVector4<float> local = m * MATH::SVector4<float>(15, 0, 5, 1);
    EXPECT_NEAR(local.x, 0, 1e-5);
    EXPECT_NEAR(local.y, 0, 1e-5);
    EXPECT_NEAR(local.z, 5, 1e-5);

    car.mVelocity = MATH::SVector3<float>(1, 2, 3);
    car.mAngularVelocity = MATH::SVector3<float>(4, 5, 6);
    TakeDebugText();
    EXPECT_TRUE(car.Command("resetmomentum"));
    EXPECT_EQ(car.mVelocity, MATH::SVector3<float>());
    EXPECT_EQ(car.mAngularVelocity, MATH::SVector3<float>());
    TakeDebugText();
    car.PrintDebug(0);
    EXPECT_NE(TakeDebugText().find("\n  Physics Object: \n"), std::string::npos);
}
