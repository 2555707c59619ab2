/*
 * Runs the tracking and orbital cameras in a headless level, to check how they follow a target and
 * keep clear of the ground. The fixture writes a small set of object files, builds the manager
 * from them and pumps until the level is loaded; only then can the world and its cameras be used.
 * The tests change camera and object fields directly, call Step and read the result. Replies go to
 * a shared debug text, which is drained so that each check sees only its own output.
 */
#include "core/GameLevel.h"
#include "core/GameObject.h"
#include "core/ObjectManager.h"
#include "render/Camera.h"
#include "render/GameWorld.h"
#include "render/HeightMap.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace GRAPHICS;

namespace
{
// An output stream does not create directories, so the parents are made first. The temporary
// stream closes within the statement, so the file is complete on return.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A headless game whose first level is a world with a car, a plain node and
// a tracking and an orbital camera.
class CameraTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files form a chain: setup names the level list, that names the object file, and that
        // names the camera file and the starting camera, "Track". In the GAM blocks the first
        // triple is the position, so the car starts at (5, 0, 7) and the ground map's owner stands
        // 5 up.
        Write("data/setup.dat", "[Data/graphics/graphicsinit.dat]\n[unused]\n[data/levels.obt]\n[Scene]\n");
        Write("data/levels.obt", "[RLV [LVL [BAS \"Scene\" N A] \"\" \"data/scene/o.obt\" \"\" 0 ] (8 4) ]\n");
        Write("data/scene/cams.obt", "[TRC [CAM [BAS \"Track\" N A] (0,10,0) (1,2,3)] \"Car\"]\n"
                                     "[ORC [TRC [CAM [BAS \"Orbit\" N A] (0,10,20) (0,0,0)] \"\"] 0]\n");
        Write("data/scene/o.obt",
              "[GWO [BAS \"Game World\" N A] (0,0,0,1) (1,1,1,1) (0,1,0,0) \"data/scene/cams.obt\" \"Track\"]\n"
              "\t[GAM [BAS \"Car\" P A] (5,0,7) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0]\n"
              "\t[BAS \"Plain\" N A]\n"
              "\t[GAM [BAS \"Ground Map\" N A] (0,5,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0]\n");
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        PumpUntilLevelLoaded(mManager);
        ASSERT_TRUE(mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded());
        mWorld = dynamic_cast<CGameWorld*>(mManager->mCurrentLevel->mGameWorld);
        ASSERT_NE(mWorld, nullptr);
        // Drops what loading printed, so the first reply a test reads is its own.
        TakeDebugText();
    }
    void TearDown() override
    {
        delete CObjectManager::sManager;
        TakeDebugText();
    }

    CScopedTempDir mDir{"camera_target"};
    CObjectManager* mManager = nullptr;
    CGameWorld* mWorld = nullptr;
};
} // namespace

TEST_F(CameraTargetTest, TargetIsLookedUpEachFrameWithItsClassChecked)
{
    auto* camera = dynamic_cast<CTrackingCamera*>(mWorld->Camera());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mTargetName, "Car"); // read, but not used to find the target

    // No local player yet: the view point stays.
    SCameraInput input;
    camera->Step(input);
    EXPECT_EQ(camera->mViewPoint, CCamera::SVector3(1, 2, 3));

    // "Plain" exists in the world but is a bare node, not a game object, so the reply is the same
    // as for a missing name.
    EXPECT_TRUE(camera->Command("target \"Plain\""));
    EXPECT_EQ(TakeDebugText(), "Target not found.\n");
    EXPECT_TRUE(camera->Command("target \"Car\""));
    EXPECT_EQ(TakeDebugText(), "New target set.\n");

    auto* car = dynamic_cast<CGameObject*>(mWorld->FindChild("Car"));
    ASSERT_NE(car, nullptr);
    camera->Step(input);
    EXPECT_EQ(camera->mViewPoint, CCamera::SVector3(5, 0, 7));
    // Moved without setting the target again: the camera has to read the position anew in each
    // step.
    car->mPosition = CCamera::SVector3(-1, 4, 9);
    camera->Step(input);
    EXPECT_EQ(camera->mViewPoint, CCamera::SVector3(-1, 4, 9));

    // The orbital camera adds its target's velocity to its own.
    ASSERT_TRUE(mWorld->SetCamera("Orbit"));
    auto* orbit = dynamic_cast<COrbitalCamera*>(mWorld->Camera());
    ASSERT_NE(orbit, nullptr);
    orbit->SetTarget(car);
    car->mVelocity = CCamera::SVector3(2, 0, 0);
    orbit->Step(input);
    EXPECT_EQ(orbit->mViewPoint, car->mPosition);
    // The orbit's own angular velocity is 0 in its block, so the whole 2 comes from the car.
    EXPECT_FLOAT_EQ(orbit->mVelocity.x, 2.0f);

    // A target that is removed is simply no longer found.
    delete car;
    // A camera that kept the car's pointer would read freed memory here. The lookup finds nothing
    // instead, and the view point stays at the car's last position.
    camera->Step(input);
    orbit->Step(input);
    EXPECT_EQ(camera->Target(), nullptr);
    EXPECT_EQ(camera->mViewPoint, CCamera::SVector3(-1, 4, 9));
    camera->PrintDebug(0);
    EXPECT_NE(TakeDebugText().find("Target: NONE"), std::string::npos);
}

TEST_F(CameraTargetTest, OrbitKeepsTenUnitsAboveTheGround)
{
    auto* level = dynamic_cast<MANAGER::CRaceLevel*>(mManager->mCurrentLevel);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(mWorld->SetCamera("Orbit"));
    auto* orbit = dynamic_cast<COrbitalCamera*>(mWorld->Camera());
    ASSERT_NE(orbit, nullptr);
    orbit->mViewPoint = CCamera::SVector3(0, 0, 0);
    // With the orbit at angle 0, a radius of 20 puts the eye over (0, 20) in x and z, the point at
    // which the terrain is sampled below.
    orbit->mRadius = 20.0f;
    orbit->mAngularVelocity = 0.0f;
    SCameraInput input;

    // No ground map: no clearance, the eye may sink below 0.
    orbit->mVerticalOffset = -50.0f;
    orbit->Step(input);
    EXPECT_FLOAT_EQ(orbit->mPosition.y, -50.0f);

    // A flat terrain 20 high on an owner 5 up: the floor is 25, the eye 35.
    auto* owner = mWorld->FindChild("Ground Map");
    ASSERT_NE(owner, nullptr);
    auto* map = new GRAPHICS::COHeightMap("Terrain", 400.0f, 400.0f, 4, 4, std::vector<float>(16, 20.0f));
    owner->LinkNewChildren(map);
    level->mGroundMap = map;
    // The map's height does not include its owner's position, so the 5 is added by hand: 20 + 5 =
    // 25.
    const float ground = map->GetHeight(map->WorldToGrid(MATH::SVector2<float>(0, 20))) + 5.0f;
    orbit->Step(input);
    EXPECT_FLOAT_EQ(orbit->mPosition.y, ground + 10.0f);
    // The view point is at height 0, so the offset alone puts the eye at 55, above the floor of
    // 35.
    orbit->mVerticalOffset = ground + 30.0f;
    orbit->Step(input);
    EXPECT_FLOAT_EQ(orbit->mPosition.y, ground + 30.0f); // above it: left alone
    // The level is given back its null before teardown, so it does not keep a pointer to the map.
    level->mGroundMap = nullptr;
}
