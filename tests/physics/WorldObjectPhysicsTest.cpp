/*
 * Checks when a world object's rigid body enters and leaves the engine's body list, and what one
 * engine step does to objects that fall too low. MakeEngine builds a fresh engine for each test,
 * which then works through the static Instance pointer, so the returned unique_ptr has to stay
 * alive as long as that pointer is used. SetPhysicsObject only creates the body; the object's
 * first Update is what lists it.
 */
#include "core/DebugStream.h"
#include "core/EngineLinks.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace PHYSICS;
using MATH::SVector3f;

namespace
{
// The engine as the object manager makes it, with the shipped templates.
std::unique_ptr<CBaseObject> MakeEngine()
{
    std::unique_ptr<CBaseObject> engine(MANAGER::ENGINES::CreatePhysicsEngine());
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt");
    // The lookup keeps the file from being read again when "Car" is already known.
    if (!CPhysicsEngine::Instance->FindTemplate("Car"))
        CPhysicsEngine::Instance->ReadTemplates(in);
    return engine;
}
}

TEST(WorldObjectPhysics, BodiesRegisterOnFirstUpdateAndLeaveWithTheirObject)
{
    auto engine = MakeEngine();
    CPhysicsEngine& e = *CPhysicsEngine::Instance;
    auto* car = new CWorldObject("Car", {0, 50, 0});
    car->SetPhysicsObject("Car");
    ASSERT_NE(car->mPhysicsObject, nullptr);
    EXPECT_EQ(car->mPhysicsObject->mBody->mName, "Car");
    EXPECT_TRUE(e.mBodies.empty());
    car->Update();
    ASSERT_EQ(e.mBodies.size(), 1u);
    EXPECT_EQ(e.mBodies[0]->mOwner, car);

    auto* copy = static_cast<CWorldObject*>(car->Clone());
    ASSERT_NE(copy->mPhysicsObject, nullptr);
    EXPECT_EQ(copy->mPhysicsObject->mBody->mOwner, copy);
    copy->Update();
    EXPECT_EQ(e.mBodies.size(), 2u);

    // Touching each other, then one goes: the other's list forgets it.
    e.mBodies[0]->mContacts.push_back(copy);
    delete copy;
    ASSERT_EQ(e.mBodies.size(), 1u);
    EXPECT_TRUE(e.mBodies[0]->mContacts.empty());
    delete car;
    EXPECT_TRUE(e.mBodies.empty());

    // Earlier output is thrown away here, so the search below can only match what the failed
    // template lookup writes.
    CORE::DrainDebugStream();
    CWorldObject ghost("Ghost", {});
    ghost.SetPhysicsObject("NoSuchTemplate"); // e.g. a name from a peer
    EXPECT_EQ(ghost.mPhysicsObject, nullptr);
    EXPECT_NE(CORE::DrainDebugStream().find("PHYSICS:"), std::string::npos);
}

TEST(WorldObjectPhysics, FallingOutOfTheWorld)
{
    auto engine = MakeEngine();
    CPhysicsEngine& e = *CPhysicsEngine::Instance;
    ID::CIDManager& ids = ID::CIDManager::Instance();
    // The id manager is a singleton, so ids left over from another test are cleared here, and
    // again at the end for the tests that follow.
    ids.Reset();

    auto make = [](const char* name, const char* tmpl) {
        // The height is a hair above -100, so one short step of falling is enough to trigger the
        // handling checked below.
        auto* o = new CWorldObject(name, {0, -99.999f, 0});
        o->SetPhysicsObject(tmpl);
        // 30 units per second, whatever the template weighs.
        o->mPhysicsObject->mBody->mLinearMomentum = SVector3f(30, 0, 0) * o->mPhysicsObject->mBody->Mass();
        return o;
    };
    std::unique_ptr<CWorldObject> ai(make("AICar", "Car"));
    std::unique_ptr<CWorldObject> shot(make("Paint", "PaintShot"));
    std::unique_ptr<CWorldObject> nameless(make("Prop", "PaintShot"));
    ASSERT_NE(ids.AcquireID(ai.get(), ID::ID_AI_PLAYER), 0u);
    ASSERT_NE(ids.AcquireID(shot.get(), ID::ID_OTHER), 0u);
    for (CWorldObject* o : {ai.get(), shot.get(), nameless.get()})
        o->Update();

    e.Step(0.0125f);
    // The AI player's id gets it put back at height 200 alive and still moving along x, while the
    // other two objects die.
    EXPECT_EQ(ai->mPosition, SVector3f(0, 200, 0));
    EXPECT_FALSE(ai->IsDead());
    EXPECT_GT(ai->mVelocity.x, 1.0f);
    EXPECT_TRUE(shot->IsDead());
    EXPECT_TRUE(nameless->IsDead()); // no id: never a player
    ids.Reset();
}
