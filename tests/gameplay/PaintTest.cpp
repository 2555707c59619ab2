#include "core/GameLevel.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/Teams.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/GraphicsObject.h"
#include "render/HeightMap.h"
#include "render/ParticleSystem.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/gameplay/GameplayTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace BEHAVIOR;
using GAMEPLAY_TEST::CDrivenClock;
using V3 = MATH::SVector3<float>;
using V2 = MATH::SVector2<float>;

namespace
{
const TColor Red(1, 0, 0), Blue(0, 0, 1);

// Two flat 4 x 4 maps over 40 x 40 units: local (0, 0) is vertex (2, 2).
struct CMaps
{
    CMaps()
        : ground("ground", 40, 40, 4, 4, std::vector<float>(16, 0.0f)),
          paint("paint", 40, 40, 4, 4, std::vector<float>(16, 0.0f))
    {
        paint.mColors.assign(static_cast<std::size_t>(paint.VertexCount()), MATH::SVector4<float>());
        const TColor colors[] = {Red, Blue};
        SetUpTeams(2, colors, 2);
    }
    ~CMaps() { ResetTeams(); }

    GRAPHICS::COHeightMap ground, paint;
};
}

TEST(Paint, PaintRaisesAndColoursTheVertexAndCountsItOnce)
{
    CMaps m;
    const float dt = 0.1f;
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Red, 3.8f, dt);
    EXPECT_NEAR(m.paint.GetVertexHeight(2, 2), 0.38f, 1e-5f);
    MATH::SVector4<float> c = m.paint.GetVertexColor(2, 2);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_NEAR(c.w, 0.47f, 1e-5f);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 1);

    // Painting on: the height stops 3 above the ground, the amount at 1,
    // and the count does not grow.
    for (int i = 0; i < 20; ++i)
        CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Red, 3.8f, dt);
    EXPECT_FLOAT_EQ(m.paint.GetVertexHeight(2, 2), 3.0f);
    EXPECT_EQ(m.paint.GetVertexColor(2, 2).w, 1.0f);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 1);
    EXPECT_EQ(m.paint.GetVertexHeight(2, 3), 0.0f) << "weight 0 elsewhere";

    // Blue moves the colour at 4.7 a second per channel; the vertex changes
    // teams once it is within the tolerance of blue.
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Blue, 3.8f, dt);
    c = m.paint.GetVertexColor(2, 2);
    EXPECT_NEAR(c.x, 0.53f, 1e-5f);
    EXPECT_NEAR(c.z, 0.47f, 1e-5f);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 0);
    EXPECT_EQ(gTeamCoverage.GetCount(1), 0);
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Blue, 3.8f, dt);
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Blue, 3.8f, dt);
    EXPECT_EQ(m.paint.GetVertexColor(2, 2).z, 1.0f);
    EXPECT_EQ(gTeamCoverage.GetCount(1), 1);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 0);
}

TEST(Paint, ACellSharesThePaintByWeightAndTheBorderStaysInside)
{
    CMaps m;
    // Half way between vertices 1 and 2 in both directions.
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(5, 5), Red, 4.0f, 0.1f);
    for (int i : {1, 2})
        for (int k : {2, 3})
            EXPECT_NEAR(m.paint.GetVertexHeight(i, k), 0.1f, 1e-5f) << i << "," << k;
    EXPECT_EQ(gTeamCoverage.GetCount(0), 4);

    // Far off the map, on its edge, and at non-finite positions: only
    // vertices of the map are touched.
    for (V2 p : {V2(1000, 1000), V2(-25, 0), V2(0, 20), V2(std::nanf(""), 0), V2(1e30f, -1e30f)})
        CPaintBehavior::PaintOn(m.ground, m.paint, p, Red, 4.0f, 0.1f);
    EXPECT_NEAR(m.paint.GetVertexHeight(2, 4), 0.4f, 1e-5f);
    EXPECT_EQ(m.paint.GetVertexColor(4, 0).w, 0.0f);

    // Without a race level PaintAt does nothing at all.
    CPaintBehavior::PaintAt(V3(0, 0, 0), Red, 3.8f);
}

namespace
{
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A headless race level: one flat cell of ground and paint over 200 x 200
// units, the paint spray, and the paint shot's template.
class ProjectileLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt",
                                   "physicstemplates.obt");
        std::filesystem::create_directories("data");
        std::filesystem::rename("physicstemplates.obt", "data/physicstemplates.obt");
        Write("data/setup.dat", "[x]\n[unused]\n[data/levels.obt]\n[Race]\n");
        Write("data/levels.obt", "[RLV [LVL [BAS \"Race\" N A] \"data/race/t.obt\" \"data/race/o.obt\" \"\" 0 ] (8 2) ]\n");
        Write("data/race/t.obt",
              "[HMP [GRA [BAS \"Flat\" N A] \"\" (1,1,1,1) \"\" 0 0] 200 200 \"\" \"\" (1,1,1) 4]\n"
              "[HMP [GRA [BAS \"FlatPaint\" N A] \"\" (0,0,0,0) \"\" 0 1] 200 200 \"\" \"\" (1,1,1) 4]\n"
              "[PAR [GRA [BAS \"Spray\" N A] \"\" (1,1,1,1) \"\" 0 1] 40 0.8 0.5]\n"
              "[GRA [BAS \"ShotLook\" N A] \"\" (1,1,1,1) \"\" 0 0]\n");
        Write("data/race/o.obt",
              "[GWO [BAS \"Game World\" N A] (0,0,0,1) (1,1,1,1) (0,1,0,0) \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Ground Map\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Flat\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Paint Map\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"FlatPaint\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Paint Particle System\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Spray\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"PaintTemplate\" P N] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"PaintShot\" \"ShotLook\" \"\" \"\"]\n"
              "[BAS \"Collision Surfaces\" N A]\n");
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        PumpUntilLevelLoaded(mManager);
        mLevel = dynamic_cast<MANAGER::CRaceLevel*>(mManager->mCurrentLevel);
        ASSERT_TRUE(mLevel && mLevel->IsLoaded());
        ASSERT_NE(mLevel->mGroundMap, nullptr);
        ASSERT_NE(mLevel->mPaintMap, nullptr);
        ASSERT_NE(mLevel->mPaintParticles, nullptr);
        ASSERT_NE(PHYSICS::CPhysicsEngine::Instance, nullptr);
        const TColor colors[] = {Red, Blue};
        SetUpTeams(2, colors, 2);
        TakeDebugText();
    }
    void TearDown() override
    {
        delete mShooter;
        delete CObjectManager::sManager;
        ResetTeams();
        TakeDebugText();
    }

    // One frame of the level and the physics at a fixed frame time.
    void Frame()
    {
        TIMER::CGameTimer::pWorldTimer->SetValue(0.02);
        mLevel->Update();
        PHYSICS::CPhysicsEngine::Instance->Update();
        mManager->Clean();
    }

    CWorldObject* Shooter()
    {
        mShooter = new CWorldObject("Car", {0, 30, 0});
        mShooter->mFlags["Team"] = 0.0f;
        ID::CIDManager::Instance().AcquireID(mShooter, ID::ID_OTHER);
        return mShooter;
    }

    CScopedTempDir mDir{"projectile_level"};
    CObjectManager* mManager = nullptr;
    MANAGER::CRaceLevel* mLevel = nullptr;
    CWorldObject* mShooter = nullptr;
};
}

TEST_F(ProjectileLevel, AShotFliesBurstsSplatsAndGoes)
{
    CWorldObject* shooter = Shooter();
    CWorldObject* shot = SpawnProjectile(shooter, V3(10, 20, 10), V3(0, -40, 0), Red, PROJECTILE_PAINT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->mParent, mLevel->mGameWorld);
    EXPECT_EQ(shot->mName.rfind("Paint", 0), 0u);
    EXPECT_NE(ID::GetIDFromName(shot->mName), 0u) << shot->mName;
    EXPECT_EQ(TeamOf(shot), 0);
    ASSERT_NE(shot->mPhysicsObject, nullptr);
    const int group = GetTeamID(0);
    EXPECT_EQ(shot->mPhysicsObject->mBody->mCollisionGroups, std::vector<int>{group});
    auto* look = dynamic_cast<GRAPHICS::COBase*>(shot->mChild);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->mColor, MATH::SVector4<float>(1, 0, 0, 1));

    auto* particles = dynamic_cast<GRAPHICS::COParticleSystem*>(mLevel->mPaintParticles);
    int frames = 0;
    while (shot->GetBehavior("PaintBehavior") && frames < 200)
    {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 200) << "the shot never hit the ground";
    EXPECT_GT(frames, 4);
    // The burst: no body, hidden, at rest, seven particles more, a splat.
    EXPECT_EQ(shot->mPhysicsObject, nullptr);
    EXPECT_FALSE(look->IsVisible());
    EXPECT_NE(shot->GetBehavior("PaintSplatBehavior"), nullptr);
    EXPECT_GE(particles->Particles().size(), 7u);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 0);

    // The splat paints the four corners of the one cell for a second.
    int splatFrames = 0;
    const std::string name = shot->mName;
    while (mLevel->mGameWorld->FindChild(name) && splatFrames < 100)
    {
        Frame();
        ++splatFrames;
    }
    EXPECT_GE(splatFrames, 49);
    EXPECT_LE(splatFrames, 52);
    EXPECT_EQ(mLevel->mGameWorld->FindChild(name), nullptr) << "removed after its second";
    EXPECT_EQ(gTeamCoverage.GetCount(0), 4);
    auto* paint = dynamic_cast<GRAPHICS::COHeightMap*>(mLevel->mPaintMap);
    ASSERT_NE(paint, nullptr);
    EXPECT_GT(paint->GetVertexHeight(0, 0), 0.0f);
    EXPECT_GT(paint->GetVertexColor(1, 1).w, 0.0f);
}

TEST_F(ProjectileLevel, TheShooterAndOtherPaintNeverBurstAShot)
{
    CWorldObject* shooter = Shooter();
    CWorldObject* shot = SpawnProjectile(shooter, V3(0, 50, 0), V3(0, 0, 0), Red, PROJECTILE_PAINT);
    ASSERT_NE(shot, nullptr);
    CWorldObject otherPaint("PaintSplat", {});
    PHYSICS::CRigidBody* body = shot->mPhysicsObject->mBody;
    for (int i = 0; i < 3; ++i)
    {
        body->mContacts = {shooter, &otherPaint};
        mLevel->Update();
    }
    EXPECT_NE(shot->GetBehavior("PaintBehavior"), nullptr);

    // The shooter is held by id: once it is gone its shots still fly.
    delete mShooter;
    mShooter = nullptr;
    body->mContacts = {&otherPaint};
    mLevel->Update();
    EXPECT_NE(shot->GetBehavior("PaintBehavior"), nullptr);
}

TEST_F(ProjectileLevel, MissingTemplatesAndShootersWithoutATeam)
{
    // No turret-shot or flare template in this world, and no such kind.
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, PROJECTILE_TURRET_SHOT), nullptr);
    EXPECT_NE(TakeDebugText().find("TurretShotTemplate"), std::string::npos);
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, PROJECTILE_FLARE), nullptr);
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, 3), nullptr);
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, -1), nullptr);

    // A shot of nobody's: no team, no collision group.
    CWorldObject* shot = SpawnProjectile(nullptr, V3(0, 50, 0), V3(), Red, PROJECTILE_PAINT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(TeamOf(shot), NoTeam);
    EXPECT_TRUE(shot->mPhysicsObject->mBody->mCollisionGroups.empty());
}
