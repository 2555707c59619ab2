#include "core/BehaviorRegistry.h"
#include "core/CurrentLevel.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/Weapons.h"
#include "input/Input.h"
#include "physics/RigidBody.h"
#include "render/GameWorld.h"
#include "render/HeightMap.h"
#include "render/RaceCamera.h"
#include "tests/gameplay/GameplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace GAMEPLAY_TEST;
using V3 = MATH::SVector3<float>;

namespace
{
// A car of the level with a body, an id of the given kind and a driver that
// reads a virtual input the test holds.
struct SDrivenCar
{
    SDrivenCar(CBaseObject* world, int kind, const V3& at) : input("TestInput")
    {
        car = new CWorldObject("Car", at);
        car->SetPhysicsObject("Car");
        world->LinkNewChildren(car);
        id = ID::CIDManager::Instance().AcquireID(car, kind);
        car->AddBehavior("PlayerFlagsInit");
        driver = dynamic_cast<BEHAVIOR::CDriverBehavior*>(car->AddBehavior("PlayerBehavior"));
        if (driver)
            driver->SetInput(&input);
    }
    INPUT::CVirtualInput input;
    CWorldObject* car = nullptr;
    BEHAVIOR::CDriverBehavior* driver = nullptr;
    std::uint32_t id = 0;
};

class DriverLevel : public CRaceLevelTest
{
protected:
    SDrivenCar* Car(int kind, const V3& at = V3(0, 8, 0))
    {
        mCars.push_back(std::make_unique<SDrivenCar>(mLevel->mGameWorld, kind, at));
        return mCars.back().get();
    }
    GRAPHICS::CGameWorld* World() const { return dynamic_cast<GRAPHICS::CGameWorld*>(mLevel->mGameWorld); }
    // The test level's world has no camera file: its "Cameras" node is made
    // on first use.
    void AddCamera(GRAPHICS::CCamera* camera)
    {
        GRAPHICS::CGameWorld* world = World();
        if (!world->mCameras)
        {
            world->mCameras = new CBaseObject("Cameras");
            world->LinkNewChildren(world->mCameras);
        }
        world->mCameras->LinkNewChildren(camera);
    }
    void TearDown() override
    {
        mCars.clear(); // the cars themselves go with the level
        CRaceLevelTest::TearDown();
    }
    std::vector<std::unique_ptr<SDrivenCar>> mCars;
};
}

TEST(DriverBehavior, ControlWordCarriesThirteenFlags)
{
    std::uint8_t flags[INPUT::CONTROL_FLAG_COUNT] = {};
    flags[INPUT::CONTROL_LEFT] = flags[INPUT::CONTROL_ACCELERATE] = flags[INPUT::CONTROL_FIRE_PAINT] = 1;
    flags[12] = 1;
    flags[13] = 1; // beyond the word: not sent
    const std::uint32_t word = BEHAVIOR::PackControls(flags);
    EXPECT_EQ(word, (1u << 0) | (1u << 2) | (1u << 4) | (1u << 12));
    std::uint8_t back[INPUT::CONTROL_FLAG_COUNT] = {};
    back[13] = 7;
    BEHAVIOR::UnpackControls(word | (1u << 20), back);
    for (int i = 0; i < BEHAVIOR::CONTROL_WORD_FLAGS; ++i)
        EXPECT_EQ(back[i], flags[i]) << i;
    EXPECT_EQ(back[13], 7); // untouched
}

TEST(DriverBehavior, ClonesShareTheInputAndCopyTheWeapons)
{
    auto* prototype = dynamic_cast<BEHAVIOR::CDriverBehavior*>(BEHAVIOR::GetBehavior("PlayerBehavior"));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->mStateFunc, &BEHAVIOR::PlayerBehavior);
    EXPECT_EQ(prototype->HeldDriver(), prototype);
    std::unique_ptr<BEHAVIOR::CBehavior> clone(prototype->Clone());
    auto* driver = clone->HeldDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetInput(), nullptr);
    EXPECT_NE(driver->GetWeaponInventory(), prototype->GetWeaponInventory());
    EXPECT_NE(driver->GetEffectList(), prototype->GetEffectList());
    INPUT::CVirtualInput input("Pad");
    driver->SetInput(&input);
    std::unique_ptr<BEHAVIOR::CBehavior> second(driver->Clone());
    EXPECT_EQ(second->HeldDriver()->GetInput(), &input);
    // Owners that are no world object are left alone.
    CBaseObject plain("plain");
    driver->Execute(&plain);
    driver->Execute(nullptr);
}

TEST(DriverBehavior, FindsTheDriverOfACarOrTheOneItsAIHolds)
{
    CWorldObject car("Car", V3());
    EXPECT_EQ(BEHAVIOR::FindDriverBehavior(&car), nullptr);
    EXPECT_EQ(BEHAVIOR::FindDriverBehavior(nullptr), nullptr);
    // An AI behaviour answers with the driver it holds.
    struct CHolder : BEHAVIOR::CBehavior
    {
        CHolder() : CBehavior("EasyAI", nullptr, 0), held("PlayerBehavior", nullptr) {}
        BEHAVIOR::CDriverBehavior* HeldDriver() override { return &held; }
        BEHAVIOR::CDriverBehavior held;
    };
    auto* ai = new CHolder();
    car.AddBehavior(ai);
    EXPECT_EQ(BEHAVIOR::FindDriverBehavior(&car), &ai->held);
    BEHAVIOR::CBehavior* own = car.AddBehavior("PlayerBehavior");
    EXPECT_EQ(BEHAVIOR::FindDriverBehavior(&car), own);
}

TEST_F(DriverLevel, OfflineTheCarDrivesForwardAndPaintsUnderItself)
{
    CDrivenClock clock(0.02);
    SDrivenCar* c = Car(ID::ID_LOCAL_PLAYER);
    ASSERT_NE(c->driver, nullptr);
    for (int i = 0; i < 50; ++i) // fall and settle
        Frame();
    const V3 start = c->car->mPosition;
    c->input.mControls[INPUT::CONTROL_ACCELERATE] = 1;
    for (int i = 0; i < 50; ++i)
        Frame();
    // Forward, along the body's own +z (a landing may have turned it a little).
    const MATH::SMatrix16& r = c->car->mPhysicsObject->mBody->mOrientation;
    const V3 forward(r.At(0, 2), r.At(1, 2), r.At(2, 2));
    const V3 moved = c->car->mPosition - start;
    EXPECT_GT(moved.Length(), 10.0f);
    EXPECT_GT(MATH::Dot(moved.Normalized(), forward), 0.9f);
    EXPECT_EQ(c->car->mFlags["LinearPaintDrag"], 0.0f);
    // The paint map is raised under the car.
    auto* paint = MANAGER::PaintMap<GRAPHICS::COHeightMap>(mLevel);
    ASSERT_NE(paint, nullptr);
    float highest = 0.0f;
    for (const V3& v : paint->mVertices)
        highest = std::fmax(highest, v.y);
    EXPECT_GT(highest, 0.01f);
}

TEST_F(DriverLevel, HostTakesARemoteCarsControlsAndSendsItsPose)
{
    CDrivenClock clock(0.02);
    CFakeNetworkLink net(CORE::TNetworkRole::Host);
    SDrivenCar* c = Car(ID::ID_NETWORK_PLAYER);
    c->input.mControls[INPUT::CONTROL_NEXT_NOZZLE] = 1;
    c->input.mControls[INPUT::CONTROL_PAUSE] = 1;
    net.Deliver(c->id, Message(CORE::MSG_CONTROLS, {double(c->id), 1u << INPUT::CONTROL_BRAKE}));
    net.Deliver(c->id, Message(CORE::MSG_CONTROLS, {double(c->id), (1u << INPUT::CONTROL_ACCELERATE) | (1u << 1)}));
    Frame();
    EXPECT_EQ(c->input.mControls[INPUT::CONTROL_ACCELERATE], 1); // the last message wins
    EXPECT_EQ(c->input.mControls[INPUT::CONTROL_RIGHT], 1);
    EXPECT_EQ(c->input.mControls[INPUT::CONTROL_BRAKE], 0);
    EXPECT_EQ(c->input.mControls[INPUT::CONTROL_NEXT_NOZZLE], 0);
    EXPECT_EQ(c->input.mControls[INPUT::CONTROL_PAUSE], 0);
    const CORE::SGameMessage* pose = net.LastSent(CORE::MSG_OBJECT_STATE);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->Id(0), c->id);
    EXPECT_FLOAT_EQ(pose->Float(1), c->car->mPosition.x);
    EXPECT_FLOAT_EQ(pose->Float(3), c->car->mPosition.z);
    EXPECT_FLOAT_EQ(pose->Float(4), 1.0f); // X axis of a level car
    EXPECT_FLOAT_EQ(pose->Float(8), 1.0f); // Y axis
}

TEST_F(DriverLevel, ClientFollowsTheHostsPoseAndSendsOnlyItsOwnControls)
{
    CDrivenClock clock(0.02);
    CFakeNetworkLink net(CORE::TNetworkRole::Client);
    SDrivenCar* local = Car(ID::ID_LOCAL_PLAYER, V3(0, 8, 0));
    SDrivenCar* other = Car(ID::ID_AI_PLAYER, V3(50, 8, 0));
    local->input.mControls[INPUT::CONTROL_ACCELERATE] = 1;
    other->input.mControls[INPUT::CONTROL_ACCELERATE] = 1;
    // A pose turned a quarter round y: X along -z, Y up.
    net.Deliver(other->id, Message(CORE::MSG_OBJECT_STATE, {double(other->id), 40, 5, 30, 0, 0, -1, 0, 1, 0}));
    Frame();
    ASSERT_EQ(net.CountSent(CORE::MSG_CONTROLS), 1);
    const CORE::SGameMessage* controls = net.LastSent(CORE::MSG_CONTROLS);
    EXPECT_EQ(controls->Id(0), local->id);
    EXPECT_EQ(controls->Id(1), 1u << INPUT::CONTROL_ACCELERATE);
    EXPECT_EQ(net.CountSent(CORE::MSG_OBJECT_STATE), 0);
    const MATH::SMatrix16& r = other->car->mPhysicsObject->mBody->mOrientation;
    EXPECT_FLOAT_EQ(r.At(2, 0), -1.0f);
    EXPECT_FLOAT_EQ(r.At(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(r.At(0, 2), 1.0f); // Z = X x Y
    // No forces on a client: the local car keeps still apart from physics.
    EXPECT_NEAR(local->car->mVelocity.z, 0.0f, 1e-3f);

    // A pose that is not finite is dropped whole.
    const V3 before = other->car->mPosition;
    net.Deliver(other->id, Message(CORE::MSG_OBJECT_STATE, {double(other->id), NAN, 5, 30, 1, 0, 0, 0, 1, 0}));
    net.Deliver(other->id, Message(CORE::MSG_OBJECT_STATE, {double(other->id), 1, 5, 30, INFINITY, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(BEHAVIOR::ApplyPoseMessage(*other->car, net.mInbox.front().second));
    Frame();
    EXPECT_TRUE(std::isfinite(other->car->mPosition.x));
    EXPECT_NEAR(other->car->mPosition.x, before.x, 1.0f);
    EXPECT_FLOAT_EQ(r.At(2, 0), -1.0f);
}

TEST_F(DriverLevel, AClientsCopyPaintsWhereTheHostsPosePutsIt)
{
    CDrivenClock clock(0.02);
    CFakeNetworkLink net(CORE::TNetworkRole::Client);
    SDrivenCar* other = Car(ID::ID_AI_PLAYER, V3(80, 8, 80));
    // The host painted where it sent the car; the copy paints there too, in
    // the same frame, and not where it stood before the pose came.
    net.Deliver(other->id, Message(CORE::MSG_OBJECT_STATE, {double(other->id), -80, 5, -80, 1, 0, 0, 0, 1, 0}));
    Frame();
    auto* paint = MANAGER::PaintMap<GRAPHICS::COHeightMap>(mLevel);
    ASSERT_NE(paint, nullptr);
    auto amountNear = [&](float x, float z) {
        size_t nearest = 0;
        for (size_t v = 0; v < paint->mVertices.size(); ++v)
            if (std::hypot(paint->mVertices[v].x - x, paint->mVertices[v].z - z) <
                std::hypot(paint->mVertices[nearest].x - x, paint->mVertices[nearest].z - z))
                nearest = v;
        return paint->mColors[nearest].w;
    };
    // The test level's paint map has a vertex at each corner only.
    EXPECT_GT(amountNear(-100, -100), 4 * amountNear(100, 100));
}

TEST_F(DriverLevel, AnUpsideDownCarWaitsToBeRightedWhileThereIsNoCamera)
{
    CDrivenClock clock(0.025);
    SDrivenCar* c = Car(ID::ID_LOCAL_PLAYER, V3(0, 12, 0));
    c->car->AddBehavior("AutoRight");
    c->car->AddBehavior("MagneticGround");
    // On its roof: Y axis down, X kept, Z turned over.
    MATH::SMatrix16& r = c->car->mPhysicsObject->mBody->mOrientation;
    r.At(1, 1) = -1.0f;
    r.At(2, 2) = -1.0f;
    c->input.mControls[INPUT::CONTROL_ACCELERATE] = 1;
    for (int i = 0; i < 120; ++i) // 3 s, twice the wait
        Frame();
    EXPECT_EQ(c->car->mFlags["OnGround"], 1.0f);
    EXPECT_EQ(c->car->mFlags["AutoRighting"], 1.0f);
    EXPECT_LE(c->car->mFlags["AutoRightTimer"], 0.0f);
    EXPECT_LT(r.At(1, 1), 0.0f);
    // While the righting is pending the pedals push nothing.
    EXPECT_LT(std::fabs(c->car->mVelocity.z), 5.0f);
}

TEST_F(DriverLevel, TheLocalPlayersNewCarTakesTheChaseCameraWithItsOffset)
{
    CDrivenClock clock(0.02);
    GRAPHICS::CGameWorld* world = World();
    ASSERT_NE(world, nullptr);
    auto* chase = new GRAPHICS::CRaceCamera("RacerCamera", 30.0f, 10.0f, 0.0f);
    AddCamera(chase);

    SDrivenCar* first = Car(ID::ID_AI_PLAYER, V3(0, 8, 0));
    SDrivenCar* second = Car(ID::ID_AI_PLAYER, V3(40, 8, 20));
    chase->SetTarget(first->car);
    chase->mViewPoint = first->car->mPosition + V3(1, 2, 3);
    // Without an object nothing changes.
    GRAPHICS::SetRacerCameraTarget(nullptr);
    EXPECT_EQ(chase->Target(), first->car);

    // The local player takes the second car: its driver behaviour is fresh
    // and the chase camera jumps to it, keeping its offset.
    ID::CIDManager::Instance().SetLocalPlayer(second->id);
    EXPECT_EQ(ID::CIDManager::Instance().GetLocalPlayer(), second->car);
    EXPECT_EQ(chase->Target(), second->car);
    const V3 offset = chase->mViewPoint - second->car->mPosition;
    EXPECT_NEAR(offset.x, 1.0f, 1e-4f);
    EXPECT_NEAR(offset.y, 2.0f, 1e-4f);
    EXPECT_NEAR(offset.z, 3.0f, 1e-4f);
    EXPECT_NE(BEHAVIOR::FindDriverBehavior(second->car), nullptr);

    // Updated with the world, it swings round behind the car, which faces
    // +z, and sets the blur from the car's speed.
    chase->mAngle = 1.0f;
    for (int i = 0; i < 300; ++i)
        Frame();
    const MATH::SMatrix16& r = second->car->mPhysicsObject->mBody->mOrientation;
    const float heading = std::atan2(r.At(0, 2), r.At(2, 2));
    EXPECT_NEAR(GRAPHICS::WrapAngle(chase->mAngle, heading + 3.1415927f), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(world->mBlurIntensity, GRAPHICS::ChaseBlur(second->car->mVelocity.Length()));
}

TEST_F(DriverLevel, AnUpsideDownCarIsSetUprightFacingTheWayTheCameraLooks)
{
    CDrivenClock clock(0.025);
    GRAPHICS::CGameWorld* world = World();
    ASSERT_NE(world, nullptr);
    // Looking along world +x (and down a little).
    auto* camera = new GRAPHICS::CCamera("Fixed", V3(-100, 50, 0), V3(0, 0, 0));
    AddCamera(camera);
    world->mCamera = camera;

    SDrivenCar* c = Car(ID::ID_LOCAL_PLAYER, V3(0, 12, 0));
    c->car->AddBehavior("AutoRight");
    MATH::SMatrix16& r = c->car->mPhysicsObject->mBody->mOrientation;
    r.At(1, 1) = -1.0f;
    r.At(2, 2) = -1.0f;
    int frames = 0;
    while (r.At(1, 1) < 0.0f && frames < 200)
    {
        Frame();
        ++frames;
    }
    // It lands, waits its 1.5 s on the ground, then turns over at once.
    EXPECT_GE(frames, 60);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(c->car->mFlags["AutoRighting"], 0.0f);
    EXPECT_NEAR(r.At(1, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(r.At(0, 2), 1.0f, 1e-5f); // forward along +x
    EXPECT_NEAR(r.At(1, 2), 0.0f, 1e-5f);
}

TEST_F(DriverLevel, ARemotePlayersCarReadsTheNetworkSourceOfItsId)
{
    ASSERT_NE(INPUT::CInputEngine::Instance, nullptr);
    SDrivenCar* c = Car(ID::ID_AI_PLAYER);
    c->car->RemoveBehavior("PlayerBehavior"); // an AI car has no driver of its own
    CWorldObject* taken = ID::CIDManager::Instance().AssignAIPlayerToPeer();
    ASSERT_EQ(taken, c->car);
    BEHAVIOR::CDriverBehavior* driver = BEHAVIOR::FindDriverBehavior(c->car);
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(driver, c->driver);
    INPUT::CInput* source = INPUT::CInputEngine::Instance->FindSource("NetInput" + ID::IDToHex(c->id));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(driver->GetInput(), source);
}
