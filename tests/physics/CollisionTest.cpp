#include "PhysicsTestSupport.h"

#include "core/GameLevel.h"
#include "core/ObjectFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PHYSICS;
using MATH::SVector3f;
using PHYSICS_TEST::ExpectNear;

namespace
{
SContact StaticContact(CRigidBody* a, SVector3f point, SVector3f normal)
{
    SContact c;
    c.mBodyA = a;
    c.mPoint = point;
    c.mNormal = normal;
    c.mSphereA = 0;
    return c;
}
}

TEST(CollisionGrid, SizedInWholeMapCells)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(64, 1000, 1, nullptr);
    EXPECT_FLOAT_EQ(world.mEngine->mCellWidth, 46.875f);
    EXPECT_FLOAT_EQ(world.mEngine->mCellDepth, 46.875f);
    EXPECT_EQ(world.mEngine->mColumns, 23);
    EXPECT_EQ(world.mEngine->mRows, 23);
    std::size_t triangles = 0;
    for (const GridNode& cell : world.mEngine->mGrid)
        triangles += cell.mTriangles.size();
    EXPECT_EQ(triangles, 64u * 64u * 2u);

    // The next level sizes its cells from the base again: 256 cells over
    // 1000 units (3.90625 each) make 11 map cells, not a multiple of 46.875.
    world.Ground(256, 1000, 1, nullptr);
    EXPECT_FLOAT_EQ(world.mEngine->mCellWidth, 42.96875f);
}

TEST(CollisionGrid, MissingOrEmptyGroundGivesNoGrid)
{
    PHYSICS_TEST::CWorld world;
    world.mEngine->mState = 0;
    world.mEngine->InitializeLevel(nullptr, nullptr); // a race without terrain
    EXPECT_TRUE(world.mEngine->IsActive());
    EXPECT_TRUE(world.mEngine->mGrid.empty());
    EXPECT_NE(CORE::DrainDebugStream().find("PHYSICS:"), std::string::npos);
    // Only a race is at fault without terrain: a menu has none by design.
    MANAGER::CRaceLevel race("race");
    MANAGER::CMenuLevel menu("menu");
    world.mEngine->InitializeLevel(&menu);
    EXPECT_EQ(CORE::DrainDebugStream().find("PHYSICS:"), std::string::npos);
    world.mEngine->InitializeLevel(&race);
    EXPECT_NE(CORE::DrainDebugStream().find("no ground map"), std::string::npos);

    GRAPHICS::COHeightMap flat("flat", 0, 100, 4, 4, std::vector<float>(16, 0));
    CORE::DrainDebugStream();
    world.mEngine->InitializeLevel(&flat, nullptr);
    EXPECT_TRUE(world.mEngine->mGrid.empty());
    EXPECT_NE(CORE::DrainDebugStream().find("PHYSICS:"), std::string::npos);

    // Without a grid a body falls freely and collides with nothing.
    CRigidBody* b = world.Body("Ball", {0, 0.5f, 0});
    world.mEngine->Step(0.0125f);
    EXPECT_LT(b->mOwner->mPosition.y, 0.5f);
    EXPECT_TRUE(b->mContacts.empty());
}

TEST(CollisionGrid, BodiesEnterTheCellsTheyOverlap)
{
    PHYSICS_TEST::CWorld world;
    // 10 x 10 cells of 10 units: grid cells of 40, 4 + 1 columns.
    world.Ground(10, 100, 1, nullptr);
    ASSERT_EQ(world.mEngine->mColumns, 4);
    // Grid x runs opposite to world x, from the map's +x edge (x = 50).
    struct Case
    {
        SVector3f at;
        std::size_t cells;
    };
    const Case cases[] = {
        {{30, 0, -30}, 1},   // lx 20, lz 20, radius 1: one cell
        {{10, 0, -30}, 2},   // lx 40 on a boundary: two columns
        {{10, 0, -10}, 4},   // on a corner
        {{500, 0, 0}, 0},    // wholly off the map
        {{49.5f, 0, -49.5f}, 1}, // partly off: only the cell inside
    };
    for (const Case& c : cases)
    {
        CRigidBody* b = world.Body("Ball", c.at);
        std::size_t n = 0;
        for (GridNode* cell : b->mGridCells)
            n += cell != nullptr;
        EXPECT_EQ(n, c.cells) << c.at;
    }

    // NaN positions enter nothing; moving frees the old slots for reuse.
    CRigidBody* b = world.Body("Ball", {30, 0, -30});
    GridNode* cell = b->mGridCells[0];
    b->mOwner->mPosition.x = std::numeric_limits<float>::quiet_NaN();
    world.mEngine->UpdateGrid(b);
    for (GridNode* c : b->mGridCells)
        EXPECT_EQ(c, nullptr);
    const std::size_t slots = cell->mBodies.size();
    b->mOwner->mPosition = {30, 0, -30};
    world.mEngine->UpdateGrid(b);
    EXPECT_EQ(cell->mBodies.size(), slots);

    // A rebuilt grid holds the bodies registered before it.
    world.Ground(10, 100, 1, nullptr);
    EXPECT_NE(b->mGridCells[0], nullptr);
}

TEST(CollisionResponse, RestingOrBouncingBoundary)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* a = world.Body("Ball", {0, 0, 0});
    CRigidBody* b = world.Body("Ball", {0, 2, 0});
    struct Case { float vn; bool resting; };
    const Case cases[] = {{0, true}, {-3, true}, {-99.9f, true}, {-100, false}, {-150, false}, {0.5f, false}};
    for (const Case& c : cases)
    {
        a->mOwner->mVelocity = {7, c.vn, 0}; // tangential speed does not count
        EXPECT_EQ(CPhysicsEngine::IsRestingContact(StaticContact(a, {0, -1, 0}, {0, 1, 0})), c.resting) << c.vn;
        // A pair uses the relative velocity.
        a->mOwner->mVelocity = {0, 0, 0};
        b->mOwner->mVelocity = {0, -c.vn, 0};
        SContact pair = StaticContact(a, {0, 1, 0}, {0, 1, 0});
        pair.mBodyB = b;
        EXPECT_EQ(CPhysicsEngine::IsRestingContact(pair), c.resting) << c.vn;
    }
}

TEST(CollisionResponse, StaticBounce)
{
    PHYSICS_TEST::CWorld world;
    struct Case
    {
        const char* what;
        SVector3f normal, v;
        SVector3f vAfter;
    };
    const float s = 0.8f, c = 0.6f; // |n.y| exactly 0.8
    const Case cases[] = {
        {"onto flat ground", {0, 1, 0}, {10, -150, 0}, {10, 90, 0}},
        {"into a wall: stops dead", {1, 0, 0}, {-150, 0, 20}, {0, 0, 0}},
        {"|n.y| of 0.8 keeps 0.8 of the momentum", {c, s, 0}, {-150 * c, -150 * s, 0},
         SVector3f(90 * c, 90 * s, 0) * 0.8f},
        // Already moving away: no impulse, nothing lost.
        {"separating from a wall", {1, 0, 0}, {30, 0, 20}, {30, 0, 20}},
    };
    for (const Case& k : cases)
    {
        CRigidBody* b = world.Body("Ball", {0, 0, 0});
        b->mOwner->mVelocity = k.v;
        b->mLinearMomentum = k.v; // mass 1
        b->mAngularMomentum = {0, 4, 0};
        // Contact straight below the centre: no angular term.
        CPhysicsEngine::ApplyCollisionImpulse(StaticContact(b, k.normal * -1.0f, k.normal));
        ExpectNear(b->mOwner->mVelocity, k.vAfter, 1e-3f);
        EXPECT_EQ(b->mAngularMomentum.y, k.v == k.vAfter ? 4.0f : 2.0f) << k.what; // L halved on a bounce
    }
}

TEST(CollisionResponse, SpinDecidesWhetherAContactSeparates)
{
    PHYSICS_TEST::CWorld world;
    // The contact lies one unit beside the centre, so the spin about z moves
    // the contact point along the normal: its speed is v.y + w.z.
    struct Case
    {
        const char* what;
        float vy, spin;
        bool bounces;
    };
    const Case cases[] = {
        {"the centre approaches, the point leaves through spin", -10, 1, false},
        {"the centre leaves, the point approaches through spin", 10, -1, true},
        {"no spin, approaching", -10, 0, true},
    };
    for (const Case& k : cases)
    {
        CRigidBody* b = world.Body("Ball", {0, 0, 0});
        b->mLinearMomentum = b->mOwner->mVelocity = {0, k.vy, 0}; // mass 1
        b->mAngularMomentum = {0, 0, 0};
        b->UpdateVelocities();
        float spin = 0.0f;
        for (float L = 1.0f; k.spin != 0.0f && std::fabs(spin) < 30.0f; L *= 2.0f)
        {
            b->mAngularMomentum = {0, 0, k.spin * L};
            b->UpdateVelocities();
            spin = b->mOwner->mAngularVelocity.z;
        }
        const float pointSpeed = k.vy + spin;
        ASSERT_EQ(pointSpeed > 0.0f, !k.bounces) << k.what;

        CPhysicsEngine::ApplyCollisionImpulse(StaticContact(b, {1, 0, 0}, {0, 1, 0}));
        if (k.bounces)
            EXPECT_GT(b->mOwner->mVelocity.y, k.vy) << k.what;
        else
        {
            EXPECT_EQ(b->mOwner->mVelocity.y, k.vy) << k.what;
            EXPECT_EQ(b->mOwner->mAngularVelocity.z, spin) << k.what;
        }
    }

    // A pair: a spinning body whose contact point leaves the other one.
    CRigidBody* a = world.Body("Ball", {0, 0, 0});
    CRigidBody* other = world.Body("Ball", {0, 2, 0});
    a->mLinearMomentum = a->mOwner->mVelocity = {0, 5, 0};
    other->mLinearMomentum = other->mOwner->mVelocity = {0, 0, 0};
    for (float L = 1.0f; a->mOwner->mAngularVelocity.z > -30.0f; L *= 2.0f)
    {
        a->mAngularMomentum = {0, 0, -L};
        a->UpdateVelocities();
    }
    SContact pair = StaticContact(a, {1, 1, 0}, {0, -1, 0}); // normal from other's centre to a's
    pair.mBodyB = other;
    CPhysicsEngine::ApplyCollisionImpulse(pair);
    EXPECT_EQ(a->mOwner->mVelocity.y, 5.0f);
    EXPECT_EQ(other->mOwner->mVelocity.y, 0.0f);

    // A slow contact counts as resting by its centre, but a point that leaves
    // through spin is not pulled back either.
    CRigidBody* r = world.Body("Ball", {0, 0, 0});
    r->mLinearMomentum = r->mOwner->mVelocity = {0, -3, 0};
    for (float L = 1.0f; r->mOwner->mAngularVelocity.z < 30.0f; L *= 2.0f)
    {
        r->mAngularMomentum = {0, 0, L};
        r->UpdateVelocities();
    }
    const SContact resting = StaticContact(r, {1, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(CPhysicsEngine::IsRestingContact(resting));
    CPhysicsEngine::ResolveRestingContact(resting);
    EXPECT_EQ(r->mOwner->mVelocity.y, -3.0f);
}

TEST(CollisionResponse, PairBounceAndRest)
{
    PHYSICS_TEST::CWorld world;
    // Head on along x, centre to centre: j = 1.2 * 150 / (1 + 1).
    CRigidBody* a = world.Body("Ball", {0, 0, 0});
    CRigidBody* b = world.Body("Ball", {2, 0, 0});
    a->mLinearMomentum = a->mOwner->mVelocity = {75, 0, 0};
    b->mLinearMomentum = b->mOwner->mVelocity = {-75, 0, 0};
    SContact c = StaticContact(b, {1, 0, 0}, {1, 0, 0}); // normal from a's centre to b's
    c.mBodyB = a;
    CPhysicsEngine::ApplyCollisionImpulse(c);
    ExpectNear(b->mLinearMomentum, {-75 + 90, 0, 0});
    ExpectNear(a->mLinearMomentum, {75 - 90, 0, 0});

    // At -50 the same contact rests: the approach is cancelled exactly.
    a->mLinearMomentum = a->mOwner->mVelocity = {25, 0, 0};
    b->mLinearMomentum = b->mOwner->mVelocity = {-25, 0, 0};
    ASSERT_TRUE(CPhysicsEngine::IsRestingContact(c));
    CPhysicsEngine::ResolveRestingContact(c);
    EXPECT_NEAR(b->mOwner->mVelocity.x - a->mOwner->mVelocity.x, 0.0f, 1e-4f);

    // An immovable partner keeps still and the other gets the whole share.
    CRigidBody* wall = world.Body("Immobile", {4, 0, 0});
    CRigidBody* ball = world.Body("Ball", {2, 0, 0});
    ball->mLinearMomentum = ball->mOwner->mVelocity = {150, 0, 0};
    SContact w = StaticContact(ball, {3, 0, 0}, {-1, 0, 0});
    w.mBodyB = wall;
    CPhysicsEngine::ApplyCollisionImpulse(w);
    ExpectNear(ball->mOwner->mVelocity, {-30, 0, 0}, 1e-3f);
    ExpectNear(wall->mLinearMomentum, {0, 0, 0});
}

TEST(CollisionResponse, RestingContactCancelsApproachWithBoundedFriction)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* b = world.Body("Big", {0, 5, 0}); // mass 4, friction 0.5
    // Slow slide: friction stops the sliding outright.
    b->mOwner->mVelocity = {1, -3, 0};
    b->mLinearMomentum = b->mOwner->mVelocity * 4.0f;
    CPhysicsEngine::ResolveRestingContact(StaticContact(b, {0, 0, 0}, {0, 1, 0}));
    ExpectNear(b->mOwner->mVelocity, {0, 0, 0});

    // Fast slide: friction takes |j| * 0.5 = 4 * 3 * 0.5 = 6 of momentum.
    b->mOwner->mVelocity = {20, -3, 0};
    b->mLinearMomentum = b->mOwner->mVelocity * 4.0f;
    CPhysicsEngine::ResolveRestingContact(StaticContact(b, {0, 0, 0}, {0, 1, 0}));
    ExpectNear(b->mLinearMomentum, {80 - 6, 0, 0});

    // A contact that stopped resting (moving away now) does nothing.
    b->mOwner->mVelocity = {0, 3, 0};
    b->mLinearMomentum = {0, 12, 0};
    CPhysicsEngine::ResolveRestingContact(StaticContact(b, {0, 0, 0}, {0, 1, 0}));
    ExpectNear(b->mLinearMomentum, {0, 12, 0});
}

TEST(CollisionDetection, CoincidentCentresPushApartVertically)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* a = world.Body("Ball", {5, 5, 5});
    CRigidBody* b = world.Body("Ball", {5, 5, 5});
    SContact* c = MATH::CollideBodies(a, b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mNormal, SVector3f(0, 1, 0));
    EXPECT_EQ(c->mDepth, 2.0f);
    EXPECT_TRUE(std::isfinite(c->mPoint.x) && std::isfinite(c->mPoint.y));
    delete c;

    b->mOwner->mPosition = {5, 6.5f, 5};
    c = MATH::CollideBodies(a, b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mNormal, SVector3f(0, -1, 0));
    EXPECT_EQ(c->mDepth, 0.5f);
    ExpectNear(c->mPoint, {5, 5.5f, 5}); // on b's surface
    delete c;

    b->mOwner->mPosition = {5, 7.01f, 5};
    EXPECT_EQ(MATH::CollideBodies(a, b), nullptr);
}

TEST(CollisionDetection, EqualDepthContactsAreAnsweredAndShallowerDropped)
{
    std::vector<SContact*> list;
    const float depths[] = {0.5f, 0.7f, 0.5f, 0.9f, 0.7f};
    for (float d : depths)
    {
        SContact* c = new SContact;
        c->mDepth = d;
        InsertContact(list, c);
    }
    std::vector<float> order;
    for (SContact* c : list)
    {
        order.push_back(c->mDepth);
        delete c;
    }
    EXPECT_EQ(order, (std::vector<float>{0.9f, 0.7f, 0.7f, 0.5f, 0.5f}));

    // Two spheres equally deep in the flat ground rest on it; the third,
    // 0.002 higher, is dropped.
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    CRigidBody* b = world.Body("Trio", {5, 0.9f, -4}); // each sphere inside one triangle
    b->mOwner->mVelocity = {0, -3, 0};
    b->mLinearMomentum = {0, -9, 0};
    world.mEngine->Collide(b);
    EXPECT_EQ(world.mEngine->mRestingContacts.size(), 2u);
    EXPECT_EQ(b->mContacts.size(), 3u);
    EXPECT_EQ(b->mContacts[0], world.mGround);
}

TEST(CollisionDetection, GroupsAndCollideFlag)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    CRigidBody* car = world.Body("Big", {0, 20, 0});
    CRigidBody* shot = world.Body("Ball", {0, 25, 0});
    car->AddCollisionGroup(3);
    shot->AddCollisionGroup(3);
    shot->AddCollisionGroup(3);
    EXPECT_EQ(shot->mCollisionGroups.size(), 1u);
    world.mEngine->Collide(car);
    EXPECT_TRUE(car->mContacts.empty());
    EXPECT_EQ(car->mOwner->mPosition, SVector3f(0, 20, 0));

    // A pickup with its collide flag clear is touched but pushes nobody.
    shot->RemoveCollisionGroup(3);
    shot->mCollide = 0;
    world.mEngine->Collide(car);
    ASSERT_EQ(car->mContacts.size(), 1u);
    EXPECT_EQ(car->mContacts[0], shot->mOwner);
    ASSERT_EQ(shot->mContacts.size(), 1u);
    EXPECT_EQ(shot->mContacts[0], car->mOwner);
    EXPECT_EQ(car->mOwner->mPosition, SVector3f(0, 20, 0));
    EXPECT_EQ(shot->mOwner->mPosition, SVector3f(0, 25, 0));
}

TEST(CollisionDetection, PartnerInManySharedCellsIsAnsweredOnce)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    // Two big bodies on a cell corner share four cells; closing at 150.
    CRigidBody* a = world.Body("Big", {10, 30, -14.5f});
    CRigidBody* b = world.Body("Big", {10, 30, -5.5f});
    ASSERT_GE(a->mGridCells.size(), 4u);
    a->mOwner->mVelocity = {0, 0, 75};
    a->mLinearMomentum = {0, 0, 300};
    b->mOwner->mVelocity = {0, 0, -75};
    b->mLinearMomentum = {0, 0, -300};
    world.mEngine->Collide(a);
    // One impulse of 1.2 * 150 / (1/4 + 1/4) = 360.
    EXPECT_NEAR(a->mLinearMomentum.z, 300 - 360, 1e-3f);
    EXPECT_NEAR(b->mLinearMomentum.z, -300 + 360, 1e-3f);
    EXPECT_EQ(a->mContacts.size(), 1u);
}

TEST(CollisionDetection, MovingAwayFromGroundGivesNoContact)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    CRigidBody* b = world.Body("Ball", {0, 0.5f, 0});
    b->mOwner->mVelocity = {0, 5, 0};
    world.mEngine->Collide(b);
    EXPECT_TRUE(b->mContacts.empty());
    b->mOwner->mVelocity = {0, -5, 0};
    world.mEngine->Collide(b);
    EXPECT_FALSE(b->mContacts.empty());
    EXPECT_NEAR(b->mOwner->mPosition.y, 1.0f, 1e-5f); // pushed out by its depth
}

TEST(CollisionSurfaces, CornersWallsAndMalformedSurfaces)
{
    std::istringstream in("[CSU (0,0,0) (0,10,0) [10;10;0] (10,0,0)]\n[NEXT]");
    CCollisionSurface s(in);
    ASSERT_TRUE(s.IsValid());
    EXPECT_EQ(s.mTriangles->first.normal, SVector3f(0, 0, -1));
    EXPECT_EQ(s.mTriangles->second.b, SVector3f(10, 10, 0));
    EXPECT_EQ(s.mTriangles->second.c, SVector3f(10, 0, 0));
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "[NEXT]"); // the block's line and nothing more was read

    CCollisionSurface* copy = static_cast<CCollisionSurface*>(s.Clone());
    EXPECT_NE(copy->mTriangles, s.mTriangles);
    EXPECT_EQ(copy->mTriangles->first.normal, s.mTriangles->first.normal);
    delete copy;

    CORE::DrainDebugStream();
    const char* bad[] = {"[CSU (0,0,0) (0,0,0) (10,10,0) (10,0,0)]", "[CSU (0,0,0) (1,1,1) (2,2,2) (3,3,3)]",
                         "[CSU (0,0,0) (0,10,0)]"};
    for (const char* text : bad)
    {
        std::istringstream b(text);
        EXPECT_FALSE(CCollisionSurface(b).IsValid()) << text;
        EXPECT_NE(CORE::DrainDebugStream().find("PHYSICS:"), std::string::npos) << text;
    }

    // A wall at z = 0 facing -z stops a ball driving into it; a malformed
    // one next to it takes nobody's momentum.
    PHYSICS_TEST::CWorld world;
    world.Ground(10, 100, 1, nullptr);
    const SVector3f wall[4] = {{-20, 0, 0}, {-20, 20, 0}, {20, 20, 0}, {20, 0, 0}};
    const SVector3f broken[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    world.AddSurface(wall);
    world.AddSurface(broken);
    CRigidBody* ball = world.Body("Ball", {0, 10, -0.5f});
    ball->mGravity = 0;
    ball->mOwner->mVelocity = {0, 0, 150};
    ball->mLinearMomentum = {0, 0, 150};
    world.mEngine->Collide(ball);
    ExpectNear(ball->mOwner->mPosition, {0, 10, -2.0f}); // pushed out, 1 past the radius
    ExpectNear(ball->mOwner->mVelocity, {0, 0, 0});

    CRigidBody* far = world.Body("Ball", {50, 10, 30});
    far->mOwner->mVelocity = {3, 0, 3};
    far->mLinearMomentum = {3, 0, 3};
    world.mEngine->Collide(far);
    EXPECT_EQ(far->mLinearMomentum, SVector3f(3, 0, 3));
}

TEST(CollisionQuery, SegmentFindsTheNearestBody)
{
    PHYSICS_TEST::CWorld world;
    CRigidBody* near = world.Body("Ball", {10, 0, 0});
    CRigidBody* far = world.Body("Big", {30, 0, 0});
    (void)far;
    float f = -1;
    CGameObject* hit = nullptr;
    ASSERT_TRUE(world.mEngine->QuerySegment({{0, 0, 0}, {100, 0, 0}}, &f, &hit));
    EXPECT_EQ(hit, near->mOwner);
    EXPECT_NEAR(f, 0.09f, 1e-5f);

    struct Case { MATH::SLineSegment3D seg; };
    const Case misses[] = {
        {{{0, 10, 0}, {100, 10, 0}}},  // passes above
        {{{0, 0, 0}, {5, 0, 0}}},      // stops short
        {{{10, 0, 0}, {10, 0, 0}}},    // zero length, inside a body
        {{{10, 0, 0}, {10.5f, 0, 0}}}, // starts inside, ends inside
    };
    for (const Case& c : misses)
    {
        f = -1;
        hit = near->mOwner;
        EXPECT_FALSE(world.mEngine->QuerySegment(c.seg, &f, &hit));
        EXPECT_EQ(f, 0.0f);
        EXPECT_EQ(hit, nullptr);
    }
    EXPECT_TRUE(world.mEngine->QuerySegment({{0, 0, 0}, {100, 0, 0}}, nullptr, nullptr));
}

// The grid's answer is the walk over every body's, on random scenes: bodies
// on the track, across its border and outside it, segments short and long,
// inside the grid and leaving it, before and after the bodies moved.
TEST(CollisionQuery, GridAnswersAsEveryBodyWould)
{
    PHYSICS_TEST::CWorld world;
    world.Ground(16, 640, 0, nullptr, {20, 0, -10});
    unsigned seed = 7;
    auto random = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    const char* templates[] = {"Ball", "Big", "Immobile", "Trio"};
    for (int i = 0; i < 150; ++i)
        world.Body(templates[i % 4], {random(-380, 420), random(-5, 30), random(-390, 370)});
    int hits = 0;
    for (int round = 0; round < 3; ++round)
    {
        for (int q = 0; q < 400; ++q)
        {
            SVector3f a(random(-360, 400), random(-5, 30), random(-370, 350));
            const float reach = q % 10 == 0 ? 500.0f : 60.0f;
            const SVector3f d(random(-reach, reach), random(-10, 10), random(-reach, reach));
            if (q % 2 == 0) // through a body, to meet many
                a = world.mBodies[static_cast<size_t>(q / 2) % world.mBodies.size()].first->mPosition - d * 0.5f;
            const SVector3f b = a + d;
            float fGrid = -1, fAll = -1;
            CGameObject *hitGrid = nullptr, *hitAll = nullptr;
            const bool grid = world.mEngine->QuerySegment({a, b}, &fGrid, &hitGrid);
            const bool all = world.mEngine->QuerySegmentAllBodies({a, b}, &fAll, &hitAll);
            ASSERT_EQ(grid, all) << "round " << round << " query " << q;
            EXPECT_EQ(fGrid, fAll);
            EXPECT_EQ(hitGrid, hitAll);
            hits += grid;
        }
        for (int step = 0; step < 10; ++step)
            world.mEngine->Step(0.0125f);
    }
    EXPECT_GT(hits, 500); // the probes meet bodies often enough to mean something
}

TEST(CollisionSurfaces, TrackWallsLoadFromTheLevelFile)
{
    CBaseObject* chain = MANAGER::LoadObjectFile(std::string(TT_SOURCE_DIR) + "/data/levels/track/objects.obt");
    CBaseObject* walls = nullptr;
    for (CBaseObject* o = chain; o; o = o->mNext)
        if (o->mName == "Collision Surfaces")
            walls = o;
    ASSERT_NE(walls, nullptr);
    int count = 0;
    for (CBaseObject* c = walls->mChild; c; c = c->mNext)
    {
        const auto* s = dynamic_cast<CCollisionSurface*>(c);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->IsValid());
        // Every wall faces the origin.
        const MATH::STriangle& t = s->mTriangles->first;
        EXPECT_LT(MATH::Dot(t.normal, t.a), 0.0f);
        ++count;
    }
    EXPECT_EQ(count, 4);
    while (chain)
    {
        CBaseObject* next = chain->mNext;
        chain->Unlink();
        delete chain;
        chain = next;
    }
}
