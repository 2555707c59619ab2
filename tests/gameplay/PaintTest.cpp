/*
 * Tests paint from the single vertex up to a networked shot. The map tests call PaintOn directly
 * on two bare height maps, and the model tests run the "SplashModel" behaviour on hand-laid
 * contacts. The ProjectileLevel tests run a whole race level, where a shot carries PaintBehavior
 * until it hits, then PaintSplatBehavior, which paints the map and so feeds the team counts. Teams
 * and gTeamCoverage are global, so the map tests set them up and reset them around each case. With
 * a network link in place, the host reports launch, burst and removal, and a client acts on those
 * messages.
 */
#include "core/GameLevel.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/Teams.h"
#include "gameplay/Weapons.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "render/GraphicsObject.h"
#include "render/HeightMap.h"
#include "render/Model.h"
#include "render/ModelObject.h"
#include "render/ParticleSystem.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/gameplay/GameplayTestSupport.h"
#include "tools/md3/Md3Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace BEHAVIOR;
using GAMEPLAY_TEST::CDrivenClock;
using ProjectileLevel = GAMEPLAY_TEST::CRaceLevelTest;
using V3 = MATH::SVector3<float>;
using V2 = MATH::SVector2<float>;

namespace
{
const TColor Red(1, 0, 0), Blue(0, 0, 1);

// Two flat 4 x 4 maps over 40 x 40 units: local (0, 0) is vertex (2, 2).
struct CMaps
{
    // Four cells a side give vertices 0 to 4 in each direction, 10 units apart. PaintOn needs both
    // maps: the ground is the base from which the height limit of the paint is measured.
    CMaps()
        : ground("ground", 40, 40, 4, 4, std::vector<float>(16, 0.0f)),
          paint("paint", 40, 40, 4, 4, std::vector<float>(16, 0.0f))
    {
        // One zero colour for each vertex. The w of a colour is the amount of paint, so all zeros
        // means unpainted, and the first paint on such a vertex is handled differently from paint
        // on paint.
        paint.mColors.assign(static_cast<std::size_t>(paint.VertexCount()), MATH::SVector4<float>());
        const TColor colors[] = {Red, Blue};
        // The place in the array is the team's index in gTeamCoverage: red counts as team 0 and
        // blue as team 1.
        SetUpTeams(2, colors, 2);
    }
    // The teams outlive this struct because they are global. Resetting them here also covers a
    // failed ASSERT, which leaves the test early.
    ~CMaps() { ResetTeams(); }

    GRAPHICS::COHeightMap ground, paint;
};
}

TEST(Paint, PaintRaisesAndColoursTheVertexAndCountsItOnce)
{
    CMaps m;
    const float dt = 0.1f;
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Red, 3.8f, dt);
    // Position (0, 0) is exactly on vertex (2, 2), which gets the full weight: 3.8 * 0.1 = 0.38 of
    // height and 4.7 * 0.1 = 0.47 of amount. The colour does not creep up in the same way: a bare
    // vertex takes it whole, so x is 1 at once and the vertex counts for red after one paint.
    EXPECT_NEAR(m.paint.GetVertexHeight(2, 2), 0.38f, 1e-5f);
    MATH::SVector4<float> c = m.paint.GetVertexColor(2, 2);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_NEAR(c.w, 0.47f, 1e-5f);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 1);

    // Painting on: the height stops 3 above the ground, the amount at 1,
    // and the count does not grow.
    for (int i = 0; i < 20; ++i)
        CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Red, 3.8f, dt);
    // Without limits the 21 paints would reach a height of 7.98 and an amount of 9.87, so both
    // limits are hit well inside the loop.
    EXPECT_FLOAT_EQ(m.paint.GetVertexHeight(2, 2), 3.0f);
    EXPECT_EQ(m.paint.GetVertexColor(2, 2).w, 1.0f);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 1);
    EXPECT_EQ(m.paint.GetVertexHeight(2, 3), 0.0f) << "weight 0 elsewhere";

    // Blue moves the colour at 4.7 a second per channel; the vertex changes
    // teams once it is within the tolerance of blue.
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Blue, 3.8f, dt);
    c = m.paint.GetVertexColor(2, 2);
    // One step takes 0.47 off red and adds 0.47 to blue: 1 - 0.47 = 0.53 and 0 + 0.47 = 0.47.
    EXPECT_NEAR(c.x, 0.53f, 1e-5f);
    EXPECT_NEAR(c.z, 0.47f, 1e-5f);
    // A vertex between two colours belongs to nobody. Red loses it on the first blue paint, while
    // blue gains it only later, so the counts may add up to less than the painted vertices.
    EXPECT_EQ(gTeamCoverage.GetCount(0), 0);
    EXPECT_EQ(gTeamCoverage.GetCount(1), 0);
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Blue, 3.8f, dt);
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(0, 0), Blue, 3.8f, dt);
    // Blue goes 0.47, 0.94 and then stops at exactly 1 instead of 1.41.
    EXPECT_EQ(m.paint.GetVertexColor(2, 2).z, 1.0f);
    EXPECT_EQ(gTeamCoverage.GetCount(1), 1);
    EXPECT_EQ(gTeamCoverage.GetCount(0), 0);
}

// Each team's count and share after a run of paints, from unpainted maps.
// A team may be black (the colour of an unpainted vertex): a fresh vertex
// then takes nothing from it, and no count or share ever drops below 0.
TEST(Paint, SharesFollowThePaintAndNeverGoNegative)
{
    const TColor Black(0, 0, 0);
    // One spot painted with one colour, `times` times in a row at the same strength and time step.
    struct SPaint
    {
        V2 at;
        TColor color;
        int times;
    };
    // The index into `teams` is also the index into `counts`, which holds the vertices each team
    // must own after the last paint.
    struct SCase
    {
        const char* what;
        TColor teams[2];
        std::vector<SPaint> paints;
        int counts[2];
    };
    // (5, 5) is the middle of a cell, so each of its four corners gets a quarter of the paint. (0,
    // 0) is one of those corners, which lets a case take back a single vertex of a cell.
    const V2 vertex(0, 0), cell(5, 5); // one vertex; the four of a cell
    // Thirty paints are more than enough to finish a change of colour: at full weight red falls 1,
    // 0.53, 0.06, 0. In the last case blue first takes all four corners, then red wins back the
    // one at (0, 0), which leaves 1 and 3.
    const std::vector<SCase> cases = {
        {"one red paint beside a black team", {Red, Black}, {{vertex, Red, 1}}, {1, 0}},
        {"a black team's own first paint", {Red, Black}, {{vertex, Black, 1}}, {0, 1}},
        {"black over red, on and on", {Red, Black}, {{vertex, Red, 1}, {vertex, Black, 30}}, {0, 1}},
        {"red over black, on and on", {Black, Red}, {{cell, Black, 30}, {cell, Red, 30}}, {0, 4}},
        {"a cell, then half way to the other team", {Red, Blue}, {{cell, Red, 1}, {cell, Blue, 1}}, {0, 0}},
        {"a cell taken over", {Red, Blue}, {{cell, Red, 30}, {cell, Blue, 30}, {vertex, Red, 30}}, {1, 3}},
    };
    for (const SCase& c : cases)
    {
        CMaps m;
        // Replaces the red and blue that CMaps set up with the teams of this case.
        SetUpTeams(2, c.teams, 2);
        for (const SPaint& p : c.paints)
            for (int i = 0; i < p.times; ++i)
            {
                CPaintBehavior::PaintOn(m.ground, m.paint, p.at, p.color, 3.8f, 0.1f);
                // Looked at after every single paint, because a count that dips below 0 on the way
                // could be back at the right value by the end.
                for (int t = 0; t < 2; ++t)
                    ASSERT_GE(gTeamCoverage.GetCount(t), 0) << c.what << ", team " << t;
            }
        const int vertices = m.paint.VertexCount();
        for (int t = 0; t < 2; ++t)
        {
            EXPECT_EQ(gTeamCoverage.GetCount(t), c.counts[t]) << c.what << ", team " << t;
            // The share is taken over all vertices of the map, not over the painted ones, so the
            // shares need not add up to 1.
            EXPECT_FLOAT_EQ(gTeamCoverage.GetShare(t, vertices), float(c.counts[t]) / vertices)
                << c.what << ", team " << t;
        }
    }
}

TEST(Paint, ACellSharesThePaintByWeightAndTheBorderStaysInside)
{
    CMaps m;
    // Half way between vertices 1 and 2 in both directions.
    CPaintBehavior::PaintOn(m.ground, m.paint, V2(5, 5), Red, 4.0f, 0.1f);
    // A quarter of the paint each: 4.0 * 0.1 * 0.25 = 0.1.
    for (int i : {1, 2})
        for (int k : {2, 3})
            EXPECT_NEAR(m.paint.GetVertexHeight(i, k), 0.1f, 1e-5f) << i << "," << k;
    // Ownership does not depend on the weight: a bare vertex counts in full from its first touch,
    // even at a quarter of the paint.
    EXPECT_EQ(gTeamCoverage.GetCount(0), 4);

    // Far off the map, on its edge, and at non-finite positions: only
    // vertices of the map are touched.
    for (V2 p : {V2(1000, 1000), V2(-25, 0), V2(0, 20), V2(std::nanf(""), 0), V2(1e30f, -1e30f)})
        CPaintBehavior::PaintOn(m.ground, m.paint, p, Red, 4.0f, 0.1f);
    // (0, 20) is on the edge, exactly at vertex (2, 4), and gives it the full 4.0 * 0.1 = 0.4. A
    // higher value would mean that one of the positions off the map had been pulled onto it.
    EXPECT_NEAR(m.paint.GetVertexHeight(2, 4), 0.4f, 1e-5f);
    EXPECT_EQ(m.paint.GetVertexColor(4, 0).w, 0.0f);

    // Without a race level PaintAt does nothing at all.
    CPaintBehavior::PaintAt(V3(0, 0, 0), Red, 3.8f);
}

TEST_F(ProjectileLevel, AShotFliesBurstsSplatsAndGoes)
{
    CWorldObject* shooter = Shooter();
    // From 20 up at 40 units a second the ground is about half a second away, some 25 frames of
    // 0.02 s. The limit of 200 frames below only keeps a shot that never lands from hanging the
    // test.
    CWorldObject* shot = SpawnProjectile(shooter, V3(10, 20, 10), V3(0, -40, 0), Red, PROJECTILE_PAINT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->mParent, mLevel->mGameWorld);
    EXPECT_EQ(shot->mName.rfind("Paint", 0), 0u);
    EXPECT_NE(ID::GetIDFromName(shot->mName), 0u) << shot->mName;
    EXPECT_EQ(TeamOf(shot), 0);
    ASSERT_NE(shot->mPhysicsObject, nullptr);
    const int group = GetTeamID(0);
    // The only collision group is the id of the shooter's team.
    EXPECT_EQ(shot->mPhysicsObject->mBody->mCollisionGroups, std::vector<int>{group});
    auto* look = dynamic_cast<GRAPHICS::COBase*>(shot->mChild);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->mColor, MATH::SVector4<float>(1, 0, 0, 1));

    auto* particles = dynamic_cast<GRAPHICS::COParticleSystem*>(mLevel->mPaintParticles);
    int frames = 0;
    // The hit is seen by the behaviour: the burst takes PaintBehavior off the shot and puts
    // PaintSplatBehavior on the same object.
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
    // The burst itself paints nothing; the map changes only in the frames of the splat that
    // follow.
    EXPECT_EQ(gTeamCoverage.GetCount(0), 0);

    // The splat paints the four corners of the one cell for a second.
    int splatFrames = 0;
    // Copied, because the loop runs until the world has removed the shot, and `shot` must not be
    // read after that.
    const std::string name = shot->mName;
    while (mLevel->mGameWorld->FindChild(name) && splatFrames < 100)
    {
        Frame();
        ++splatFrames;
    }
    // One second at 0.02 s a frame is 50 frames, with a little room for where the count starts and
    // for rounding.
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
    // It has no body and no behaviour, so its name is all that tells the shot that this is paint.
    CWorldObject otherPaint("PaintSplat", {});
    PHYSICS::CRigidBody* body = shot->mPhysicsObject->mBody;
    for (int i = 0; i < 3; ++i)
    {
        // Laid again before every update, so that each of the three passes sees both contacts.
        body->mContacts = {shooter, &otherPaint};
        mLevel->Update();
    }
    EXPECT_NE(shot->GetBehavior("PaintBehavior"), nullptr);

    // The shooter is held by id: once it is gone its shots still fly.
    delete mShooter;
    // mShooter belongs to the fixture and would otherwise still point to the deleted object.
    mShooter = nullptr;
    // The earlier list may still hold the deleted shooter, so it is replaced before the next
    // update reads it.
    body->mContacts = {&otherPaint};
    mLevel->Update();
    EXPECT_NE(shot->GetBehavior("PaintBehavior"), nullptr);
}

TEST_F(ProjectileLevel, MissingTemplatesAndShootersWithoutATeam)
{
    // No turret-shot template in this world, and no such kinds.
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, PROJECTILE_TURRET_SHOT), nullptr);
    EXPECT_NE(TakeDebugText().find("TurretShotTemplate"), std::string::npos);
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, 3), nullptr);
    EXPECT_EQ(SpawnProjectile(nullptr, V3(), V3(), Red, -1), nullptr);

    // A shot of nobody's: no team, no collision group.
    CWorldObject* shot = SpawnProjectile(nullptr, V3(0, 50, 0), V3(), Red, PROJECTILE_PAINT);
    ASSERT_NE(shot, nullptr);
    // The shot was given red, the colour of a team, and still has no team: that comes from the
    // shooter, not from the colour.
    EXPECT_EQ(TeamOf(shot), NoTeam);
    EXPECT_TRUE(shot->mPhysicsObject->mBody->mCollisionGroups.empty());
}

TEST_F(ProjectileLevel, TheHostReportsLaunchBurstAndRemoval)
{
    // The link must exist before the shot is spawned, since the launch is reported from within
    // SpawnProjectile.
    GAMEPLAY_TEST::CFakeNetworkLink link(CORE::TNetworkRole::Host);
    CWorldObject* shooter = Shooter();
    CWorldObject* shot = SpawnProjectile(shooter, V3(0, 10, 0), V3(0, -40, 0), Red, PROJECTILE_PAINT);
    ASSERT_NE(shot, nullptr);
    const std::uint32_t id = ID::GetIDFromName(shot->mName);
    const CORE::SGameMessage* launch = link.LastSent(CORE::MSG_PROJECTILE);
    ASSERT_NE(launch, nullptr);
    // Shooter and shot ids are at 0 and 1, the position at 3 to 5 and the velocity at 6 to 8. The
    // y values are therefore at 4 and 7.
    EXPECT_EQ(launch->count, 9);
    EXPECT_EQ(launch->Id(0), ID::GetIDFromName(shooter->mName));
    EXPECT_EQ(launch->Id(1), id);
    EXPECT_EQ(launch->Float(4), 10.0f);
    EXPECT_EQ(launch->Float(7), -40.0f);

    for (int i = 0; i < 200 && !link.LastSent(CORE::MSG_PAINT_BURST); ++i)
        Frame();
    const CORE::SGameMessage* burst = link.LastSent(CORE::MSG_PAINT_BURST);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->Id(0), id);
    for (int i = 0; i < 200 && !link.LastSent(CORE::MSG_REMOVE_SPLAT); ++i)
        Frame();
    ASSERT_NE(link.LastSent(CORE::MSG_REMOVE_SPLAT), nullptr);
    EXPECT_EQ(link.LastSent(CORE::MSG_REMOVE_SPLAT)->Id(0), id);
}

TEST_F(ProjectileLevel, AClientFollowsTheHostsShotsByTheirIds)
{
    GAMEPLAY_TEST::CFakeNetworkLink link(CORE::TNetworkRole::Client);
    CWorldObject* shooter = Shooter();
    const std::uint32_t shooterId = ID::GetIDFromName(shooter->mName);
    CWeaponInventory weapons(WEAPON_STANDARD);
    // Three launches in the host's layout: a good one with id 500, one with id 2, and one with id
    // 501 whose x is not a number.
    link.Deliver(shooterId, GAMEPLAY_TEST::Message(CORE::MSG_PROJECTILE, {double(shooterId), 500, 0, 0, 60, 0, 0, 0, 0}));
    link.Deliver(shooterId, GAMEPLAY_TEST::Message(CORE::MSG_PROJECTILE, {double(shooterId), 2, 0, 0, 60, 0, 0, 0, 0}));
    link.Deliver(shooterId, GAMEPLAY_TEST::Message(CORE::MSG_PROJECTILE, {double(shooterId), 501, 0, std::nan(""), 0, 0, 0, 0, 0}));
    // The launches are addressed to the shooter, and its weapon inventory turns them into shots,
    // so it has to be updated before the world is searched.
    weapons.Update(nullptr, shooter);
    Frame();

    // The shot keeps the host's id in its name; the refused id (a network
    // id) and the non-finite position give no shot.
    const std::string name = "Paint" + ID::IDToHex(500);
    auto* shot = dynamic_cast<CWorldObject*>(mLevel->mGameWorld->FindChild(name));
    ASSERT_NE(shot, nullptr) << TakeDebugText();
    EXPECT_EQ(mLevel->mGameWorld->FindChild("Paint"), nullptr);
    EXPECT_EQ(mLevel->mGameWorld->FindChild("Paint" + ID::IDToHex(501)), nullptr);
    EXPECT_EQ(weapons.GetCurrentWeapon()->GetAmmo(), 23.0f);

    // A client's shot bursts only where the host says, and its splat goes
    // only when the host says.
    for (int i = 0; i < 100; ++i)
        Frame();
    ASSERT_NE(shot->GetBehavior("PaintBehavior"), nullptr);
    link.Deliver(500, GAMEPLAY_TEST::Message(CORE::MSG_PAINT_BURST, {500, 20, 1, 20}));
    Frame();
    EXPECT_NE(shot->GetBehavior("PaintSplatBehavior"), nullptr);
    // The shot is moved to the place the host names, wherever the client's own flight had taken
    // it.
    EXPECT_EQ(shot->mPosition, V3(20, 1, 20));
    // Two seconds, twice the life of a splat on the host, so a client that timed the splat itself
    // would have removed it by now.
    for (int i = 0; i < 100; ++i)
        Frame();
    ASSERT_NE(mLevel->mGameWorld->FindChild(name), nullptr);
    link.Deliver(500, GAMEPLAY_TEST::Message(CORE::MSG_REMOVE_SPLAT, {500}));
    Frame();
    EXPECT_EQ(mLevel->mGameWorld->FindChild(name), nullptr);
    // A client only listens: following a shot from launch to removal sends no message of its own.
    EXPECT_TRUE(link.mSent.empty());
}

TEST_F(ProjectileLevel, AFlareSticksWhereItLandsAndSpraysItsTeamsColourForThirtySeconds)
{
    CWorldObject* shooter = Shooter();
    // The flag holds the team's index, so 1 is the second team, and the flare's name ends in the
    // same number.
    shooter->mFlags["Team"] = 1.0f;
    WEAPONS::Flare(shooter, 0.0f, 0);
    auto* flare = dynamic_cast<CWorldObject*>(mLevel->mGameWorld->FindChild("Flare1"));
    ASSERT_NE(flare, nullptr) << "named after its team";
    ASSERT_NE(flare->mPhysicsObject, nullptr);
    auto* particles = dynamic_cast<GRAPHICS::COParticleSystem*>(mLevel->mPaintParticles);
    PHYSICS::CRigidBodyTemplate* still = PHYSICS::CPhysicsEngine::Instance->FindTemplate("Immobile");
    ASSERT_NE(still, nullptr);

    int frames = 0;
    // Landing shows as a change of the body's template to "Immobile", compared by pointer, while
    // the flare keeps its body.
    while (flare->mPhysicsObject->mBody->mTemplate != still && frames < 200)
    {
        Frame();
        ++frames;
    }
    EXPECT_LT(frames, 200) << "the flare never landed";
    // It sprays fifteen particles every 0.3 s (16 frames of 0.02 s hold one
    // spray) in the blue of team 2.
    particles->Clear();
    for (int i = 0; i < 16; ++i)
        Frame();
    ASSERT_EQ(particles->Particles().size(), 15u);
    const auto* p = particles->Particles().front();
    EXPECT_EQ(p->colour[0], 0.0f);
    EXPECT_GT(p->colour[2], 0.4f);

    // 1500 frames of 0.02 s are thirty seconds. The frames already run since the landing count
    // too, so the flare must be gone when the loop ends.
    for (int i = 0; i < 1500 && mLevel->mGameWorld->FindChild("Flare1"); ++i)
        Frame();
    EXPECT_EQ(mLevel->mGameWorld->FindChild("Flare1"), nullptr);
}

TEST(Paint, PaintThatTouchesAModelSplashesItsNearVertices)
{
    // Declared before the objects that have bodies, so it is destroyed after them. The templates
    // are then read from the source tree, which does not depend on the working directory.
    PHYSICS::CPhysicsEngine engine("no-such-file.obt");
    std::ifstream templates(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt");
    ASSERT_GT(engine.ReadTemplates(templates), 0);

    // Three vertices: one under the paint, one 10 away, one 20 away.
    TOOLS::SMd3Mesh mesh;
    mesh.name = "m";
    mesh.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 1, 0}, {20, 0, 0, 0, 1}};
    mesh.triangles = {0, 1, 2};
    GRAPHICS::CRModel shape("shape", "");
    ASSERT_TRUE(shape.LoadBytes(TOOLS::EncodeMd3(mesh)));
    ASSERT_EQ(shape.Vertices().size(), 3u);

    CWorldObject turret("Turret", {});
    turret.SetPhysicsObject("Turret");
    ASSERT_NE(turret.mPhysicsObject, nullptr);
    auto* look = new GRAPHICS::COModel("look", &shape);
    turret.LinkNewChildren(look);
    const float old[4] = {0.2f, 0.2f, 0.2f, 0.5f};
    for (auto& c : look->mVertexColors)
        c = MATH::SVector4<float>(old[0], old[1], old[2], old[3]);

    // Placed at the vertex as the model loaded it, not as the mesh was written, so the distance to
    // vertex 0 is exactly 0.
    CWorldObject paint("Paint0000000D", shape.Vertices()[0]);
    const float green[4] = {0, 1, 0, 1};
    paint.LinkNewChildren(new GRAPHICS::COBase("drop", green, nullptr));
    CWorldObject stone("Stone", shape.Vertices()[0]);
    stone.LinkNewChildren(new GRAPHICS::COBase("grey", old, nullptr));
    // The stone comes first and lies at the same spot, so the splash has to pass over it and go on
    // to the paint behind it.
    turret.mPhysicsObject->mBody->mContacts = {&stone, &paint};

    // GetBehavior hands out the registered behaviour; the test runs a clone of its own and deletes
    // it at the end.
    std::unique_ptr<CBehavior> splash(GetBehavior("SplashModel")->Clone());
    splash->Execute(&turret);
    EXPECT_EQ(look->mVertexColors[0], MATH::SVector4<float>(0, 1, 0, 1));
    // d2 = 100: w = 44/95, k = min(0.5, 1 - w).
    const float w = 44.0f / 95.0f, k = std::min(0.5f, 1.0f - w);
    // New colour = w * paint + k * old, where k is the old amount 0.5, cut to what w leaves free.
    // With w = 0.463, 1 - w is 0.537 and k stays 0.5: green is 0.463 + 0.1 = 0.563, red is 0.1 and
    // the amount is 0.963.
    EXPECT_NEAR(look->mVertexColors[1].y, w + k * 0.2f, 1e-5f);
    EXPECT_NEAR(look->mVertexColors[1].x, k * 0.2f, 1e-5f);
    EXPECT_NEAR(look->mVertexColors[1].w, std::min(w + k, 1.0f), 1e-5f);
    EXPECT_EQ(look->mVertexColors[2], MATH::SVector4<float>(old[0], old[1], old[2], old[3]));

    // Without a model or a body nothing happens.
    CWorldObject bare("Bare", {});
    splash->Execute(&bare);
    splash->Execute(nullptr);
}

TEST(Paint, ASplashLandsWhereTheHitIsOnAPlacedTurnedAndScaledModel)
{
    PHYSICS::CPhysicsEngine engine("no-such-file.obt");
    std::ifstream templates(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt");
    ASSERT_GT(engine.ReadTemplates(templates), 0);

    TOOLS::SMd3Mesh mesh;
    mesh.name = "m";
    mesh.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 1, 0}, {20, 0, 0, 0, 1}};
    mesh.triangles = {0, 1, 2};
    GRAPHICS::CRModel shape("shape", "");
    ASSERT_TRUE(shape.LoadBytes(TOOLS::EncodeMd3(mesh)));
    ASSERT_EQ(shape.Vertices().size(), 3u);

    // Drawn at scale 3, facing +x: model x runs along world -z, so the last
    // vertex (20 model units out) lies 60 units from the car's origin.
    CWorldObject car("Car", V3(100, 5, 50));
    car.mScale = 3.0f;
    // A direction to face, not a set of angles.
    car.mAngle = V3(1, 0, 0);
    car.SetPhysicsObject("Car");
    ASSERT_NE(car.mPhysicsObject, nullptr);
    auto* look = new GRAPHICS::COModel("look", &shape);
    car.LinkNewChildren(look);
    // 3 * 20 = 60 units along -z puts the hit at (100, 5, -10), right on the last vertex as drawn.
    const V3 far = V3(100, 5, 50) + V3(0, 0, -1) * (3.0f * shape.Vertices()[2].x);

    CWorldObject paint("Paint00000021", far);
    const float blue[4] = {0, 0, 1, 1};
    paint.LinkNewChildren(new GRAPHICS::COBase("drop", blue, nullptr));
    car.mPhysicsObject->mBody->mContacts = {&paint};

    std::unique_ptr<CBehavior> splash(GetBehavior("SplashModel")->Clone());
    splash->Execute(&car);
    EXPECT_EQ(look->mVertexColors[2], MATH::SVector4<float>(0, 0, 1, 1));
    // 10 model units from the hit the splash thins out; 20 away it does not reach.
    EXPECT_NEAR(look->mVertexColors[1].z, 44.0f / 95.0f, 1e-5f);
    EXPECT_NEAR(look->mVertexColors[1].w, 44.0f / 95.0f, 1e-5f);
    EXPECT_EQ(look->mVertexColors[0], MATH::SVector4<float>(0, 0, 0, 0));
}
