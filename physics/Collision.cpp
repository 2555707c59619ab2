/*
 * Places a level's terrain triangles and the registered bodies in a uniform grid, finds and
 * answers the contacts of one body at a time, and tells which body a line segment meets first.
 * InitializeLevel builds the grid and sorts the triangles into it; UpdateGrid then keeps each body
 * listed in the cells under its bounding sphere, and the body keeps pointers back to those cells.
 * Collide works from these cells, so they must be current before it runs. It gathers contacts
 * deepest first, pushes the body out, and either applies an impulse or hands a contact on to the
 * resting list. Segment queries read the same cells and fall back to testing all registered bodies
 * when the grid cannot cover the segment.
 */
#include "physics/CollisionSurface.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"

#include "core/GameObject.h"
#include "core/HeightMapData.h"

#include <algorithm>
#include <cmath>

namespace PHYSICS
{
namespace
{
// Bodies closer to a triangle than this count as touching it, so a body
// that was pushed out to exactly its radius still rests on the ground in
// the next step instead of falling one step and sliding.
constexpr float ContactSkin = 0.05f;

// The float-to-int conversions of cell ranges are defined only in range.
int ClampToInt(double v, int lo, int hi)
{
    // std::clamp passes a NaN through, and casting that to int is undefined, so it is caught
    // first.
    if (std::isnan(v))
        return lo;
    // Clamping comes before the cast, so huge values are cut while still floating point: 12.7 in
    // the range 0 to 9 gives 9, and 7.9 gives 7.
    return static_cast<int>(std::clamp(v, double(lo), double(hi)));
}

MATH::SSphere BoundingSphere(const CRigidBody* body)
{
    // A body without a template still gets a sphere, a point of radius 0 at its centre.
    MATH::SSphere s;
    s.centre = body->BoundingCentre();
    s.radius = body->mTemplate ? body->mTemplate->mBoundingSphere.radius : 0.0f;
    return s;
}
}

void InsertContact(std::vector<SContact*>& contacts, SContact* c)
{
    // The strict comparison keeps equal depths in order of arrival. The front is therefore the
    // deepest contact, which Collide relies on: adding 0.3 to 0.5, 0.3, 0.1 puts it third.
    auto it = std::find_if(contacts.begin(), contacts.end(), [c](const SContact* o) { return o->mDepth < c->mDepth; });
    contacts.insert(it, c);
}

void CPhysicsEngine::ClearGrid()
{
    // The bodies hold raw pointers into mGrid. They must be dropped together with the cells, or
    // the next RemoveFromGrid would write through dangling pointers.
    for (CRigidBody* b : mBodies)
        b->mGridCells.clear();
    mGrid.clear();
    mColumns = mRows = 0;
}

void CPhysicsEngine::GridCoordinates(const MATH::SVector3<float>& p, double& lx, double& lz) const
{
    // World x falls as the column index rises: with the origin at x = 100, a point at x = 60 has
    // lx = 40. The subtraction is done in double to keep precision far from the world's origin.
    lx = -(double(p.x) - mGroundOrigin.x);
    lz = double(p.z) - mGroundOrigin.z;
}

void CPhysicsEngine::InitializeLevel(CBaseObject* groundMap, CBaseObject* collisionSurfaces, bool groundExpected)
{
    ClearGrid();
    // The cast yields null both for a null pointer and for a node of another type, so both count
    // as a level without terrain.
    mGroundMap = dynamic_cast<const CORE::SHeightMapData*>(groundMap);
    mGroundObject = mGroundMap ? dynamic_cast<CGameObject*>(groundMap->mParent) : nullptr;
    mCollisionSurfaces = collisionSurfaces;
    // Physics is switched on before the early returns below, so bodies still move in a level that
    // gets no grid.
    mState |= OBJECT_STATE_ACTIVE;
    // Every level starts from the base size, not from the last level's.
    mCellWidth = mCellDepth = BaseCellSize;

    if (!mGroundMap)
    {
        // A level without terrain (menus by design): bodies fall freely.
        if (groundExpected)
            sDebugOut << "PHYSICS: the level has no ground map; no collision grid." << std::endl;
        return;
    }

    const CORE::SHeightMapData& map = *mGroundMap;
    const double extentX = double(map.mScale.x) * map.mSizeX;
    const double extentZ = double(map.mScale.z) * map.mSizeZ;
    const int nx = map.mSegmentsX, nz = map.mSegmentsZ;
    // The negated comparisons also reject NaN. The vertex count must match because the loops below
    // index mVertices without further checks.
    if (!(extentX > 0.0) || !(extentZ > 0.0) || !std::isfinite(extentX) || !std::isfinite(extentZ) || nx <= 0 ||
        nz <= 0 || map.mVertices.size() != static_cast<std::size_t>(map.VertexCount()))
    {
        sDebugOut << "PHYSICS: ground map \"" << groundMap->mName << "\" has no usable extent; no collision grid."
                  << std::endl;
        // Without a ground map Collide returns at once, so it never works with an empty grid.
        mGroundMap = nullptr;
        return;
    }

    const double mapCellX = extentX / nx, mapCellZ = extentZ / nz;
    // The cell size is rounded up to a whole number of map segments: segments 15 wide give ceil(40
    // / 15) = 3 of them, a cell of 45, while segments 64 wide give one, a cell of 64.
    mCellWidth = static_cast<float>(std::ceil(BaseCellSize / mapCellX) * mapCellX);
    mCellDepth = static_cast<float>(std::ceil(BaseCellSize / mapCellZ) * mapCellZ);
    // One spare column and row lie beyond the map's far edges: an extent of 450 with cells of 45
    // gives 11 columns.
    mColumns = static_cast<int>(std::ceil(extentX / mCellWidth)) + 1;
    mRows = static_cast<int>(std::ceil(extentZ / mCellDepth)) + 1;
    // From here on the vector must not be resized, since bodies keep pointers to its elements.
    // Only ClearGrid and a new level may replace it.
    mGrid.assign(static_cast<std::size_t>(mColumns) * mRows, GridNode());

    const MATH::SVector3<float> G = mGroundObject ? mGroundObject->mPosition : MATH::SVector3<float>();
    // Vertex 0 is the grid's zero point. It must be set before the triangles and bodies are
    // placed, as GridCoordinates measures from it.
    mGroundOrigin = G + map.mVertices[0];

    // Map vertices are relative to the ground object, so its position is added once here and the
    // stored triangles are in world space.
    auto P = [&](int x, int z) { return map.mVertices[map.VertexIndex(x, z)] + G; };
    for (int x = 0; x < nx; ++x)
        for (int z = 0; z < nz; ++z)
        {
            // Split along the diagonal from (x + 1, z) to (x, z + 1), as drawn.
            AddTriangle(MATH::STriangle(P(x, z), P(x + 1, z), P(x, z + 1)));
            AddTriangle(MATH::STriangle(P(x + 1, z), P(x + 1, z + 1), P(x, z + 1)));
        }

    // Bodies registered before the level was ready are entered now; ClearGrid had emptied their
    // cell lists.
    for (CRigidBody* b : mBodies)
        UpdateGrid(b);
}

void CPhysicsEngine::AddTriangle(const MATH::STriangle& tri)
{
    // A degenerate triangle has no usable normal to push along.
    if (tri.IsDegenerate())
        return;
    const double third = 1.0 / 3.0;
    const MATH::SVector3<float> centroid(float((double(tri.a.x) + tri.b.x + tri.c.x) * third),
                                         float((double(tri.a.y) + tri.b.y + tri.c.y) * third),
                                         float((double(tri.a.z) + tri.b.z + tri.c.z) * third));
    double lx, lz;
    GridCoordinates(centroid, lx, lz);
    // The centroid picks a single cell, so a triangle is stored once and CollideLevelTriangles
    // needs no check for repeats. The clamp keeps the index valid for vertices outside the
    // expected extent.
    const int i = ClampToInt(lx / mCellWidth, 0, mColumns - 1);
    const int k = ClampToInt(lz / mCellDepth, 0, mRows - 1);
    GridNode& cell = mGrid[static_cast<std::size_t>(k) * mColumns + i];
    cell.mTriangles.push_back(tri);
    // mTop must stay the maximum over the cell, because CollideLevelTriangles skips the whole cell
    // on its word.
    cell.mTop = std::max(cell.mTop, tri.top);
}

void CPhysicsEngine::RemoveFromGrid(CRigidBody* body)
{
    // Both sides of the link are cut: the cell's slot for the body and the body's slot for the
    // cell. Slots are set to null instead of erased, so code walking these lists has to skip
    // nulls.
    for (GridNode*& cell : body->mGridCells)
    {
        if (!cell)
            continue;
        for (CRigidBody*& slot : cell->mBodies)
            if (slot == body)
                slot = nullptr;
        cell = nullptr;
    }
}

void CPhysicsEngine::UpdateGrid(CRigidBody* body)
{
    // The old entries go first, so a body is never listed twice in a cell, and one that fails the
    // checks below ends up in no cell.
    RemoveFromGrid(body);
    if (mGrid.empty() || !body->mOwner || !body->mTemplate)
        return;
    const MATH::SSphere s = BoundingSphere(body);
    double lx, lz;
    GridCoordinates(s.centre, lx, lz);
    const double R = s.radius;
    // Clamped as floating point first: a NaN position enters no cell.
    if (std::isnan(lx) || std::isnan(lz))
        return;
    // The range is half open, so the upper limit is mColumns and not the last index. With cells of
    // 40, lx = 50 and R = 15 give floor(0.875) = 0 and ceil(1.625) = 2, columns 0 and 1. A body
    // wholly outside clamps both ends to the same value and enters no cell.
    const int i0 = ClampToInt(std::floor((lx - R) / mCellWidth), 0, mColumns);
    const int i1 = ClampToInt(std::ceil((lx + R) / mCellWidth), 0, mColumns);
    const int k0 = ClampToInt(std::floor((lz - R) / mCellDepth), 0, mRows);
    const int k1 = ClampToInt(std::ceil((lz + R) / mCellDepth), 0, mRows);
    for (int k = k0; k < k1; ++k)
        for (int i = i0; i < i1; ++i)
        {
            GridNode* cell = &mGrid[static_cast<std::size_t>(k) * mColumns + i];
            auto slot = std::find(cell->mBodies.begin(), cell->mBodies.end(), nullptr);
            if (slot != cell->mBodies.end())
                *slot = body;
            else
                cell->mBodies.push_back(body);
            // The body's own list reuses its null slots in the same way, so its length settles at
            // the most cells it has covered at once.
            auto mine = std::find(body->mGridCells.begin(), body->mGridCells.end(), nullptr);
            if (mine != body->mGridCells.end())
                *mine = cell;
            else
                body->mGridCells.push_back(cell);
        }
}
}

namespace MATH
{
// Stops at the first overlapping pair of spheres in index order, which need not be the deepest
// one. Both bodies need a template, but neither needs an owner here.
PHYSICS::SContact* CollideBodies(PHYSICS::CRigidBody* a, PHYSICS::CRigidBody* b)
{
    using PHYSICS::SContact;
    if (!a->mTemplate || !b->mTemplate)
        return nullptr;
    const std::size_t na = a->mTemplate->mSpheres.size(), nb = b->mTemplate->mSpheres.size();
    for (std::size_t i = 0; i < na; ++i)
    {
        SSphere sa{a->SphereCentre(i), a->mTemplate->mSpheres[i].radius};
        for (std::size_t j = 0; j < nb; ++j)
        {
            SSphere sb{b->SphereCentre(j), b->mTemplate->mSpheres[j].radius};
            if (!SpheresOverlap(sa, sb))
                continue;
            SContact* c = new SContact;
            const SVector3<float> d = sa.centre - sb.centre;
            const float dist = d.Length();
            c->mDepth = sa.radius + sb.radius - dist;
            // Coincident centres (two bodies placed at one point) have no
            // direction between them; push apart vertically.
            c->mNormal = dist > 0.0f ? d / dist : SVector3<float>(0.0f, 1.0f, 0.0f);
            // This is the point of B's sphere that faces A. With radii 2 and 1 and centres 2.5
            // apart the depth is 0.5, and the point lies 1.5 from A's centre, which is 1 from B's.
            c->mPoint = sa.centre - c->mNormal * (sa.radius - c->mDepth);
            c->mBodyA = a;
            c->mBodyB = b;
            c->mSphereA = static_cast<int>(i);
            c->mSphereB = static_cast<int>(j);
            // When either body has collision switched off the contact is still returned, so
            // Collide records the touch in both contact lists, but it carries no push.
            if (!a->mCollide || !b->mCollide)
            {
                c->mNormal = SVector3<float>();
                c->mDepth = 0.0f;
            }
            return c;
        }
    }
    return nullptr;
}
}

namespace PHYSICS
{
// Adds one contact for each of the body's spheres that meets the triangle. The owner and template
// are used unchecked; Collide has tested them before coming here.
void CPhysicsEngine::CollideTriangle(CRigidBody* body, const MATH::STriangle& tri, std::vector<SContact*>& contacts)
{
    MATH::SSphere bound = BoundingSphere(body);
    bound.radius += ContactSkin;
    if (!MATH::SphereTriangleContact(bound, tri))
        return;
    const CGameObject* o = body->mOwner;
    // A velocity of zero or along the plane passes, so a body lying still keeps its contact.
    if (MATH::DotD(o->mVelocity, tri.normal) > 0.0)
        return; // moving away from the plane
    const std::vector<MATH::SSphere>& spheres = body->mTemplate->mSpheres;
    for (std::size_t i = 0; i < spheres.size(); ++i)
    {
        const MATH::SVector3<float> c = body->SphereCentre(i);
        const float r = spheres[i].radius;
        MATH::SVector3<float> point;
        if (!MATH::SphereTriangleContact(MATH::SSphere{c, r + ContactSkin}, tri, &point))
            continue;
        // This is the signed distance of the sphere's centre from the plane, positive on the
        // normal's side. For r = 2, a distance of 1.5 gives a depth of 0.5 and a distance of -1
        // gives 3, and either push brings the centre to 2 from the plane. A distance of 2.03 lies
        // within the skin and gives 0.
        const double dist = MATH::DotD(c, tri.normal) - tri.planeDistance;
        SContact* contact = new SContact;
        contact->mPoint = point;
        contact->mNormal = tri.normal;
        contact->mBodyA = body;
        contact->mSphereA = static_cast<int>(i);
        // Within the skin but not yet touching: a contact without depth.
        contact->mDepth = static_cast<float>(std::fabs(dist) <= r ? std::fabs(double(r) - dist) : 0.0);
        InsertContact(contacts, contact);
    }
}

void CPhysicsEngine::CollideLevelTriangles(CRigidBody* body, std::vector<SContact*>& contacts)
{
    const MATH::SSphere bound = BoundingSphere(body);
    // The skin is taken off here too; otherwise ground just under a resting body would be skipped
    // before CollideTriangle could widen the sphere.
    const float bottom = bound.centre.y - bound.radius - ContactSkin;
    for (GridNode* cell : body->mGridCells)
    {
        // A cell without triangles keeps its very low mTop and is normally passed over here.
        if (!cell || cell->mTop < bottom)
            continue;
        for (const MATH::STriangle& tri : cell->mTriangles)
            if (tri.top >= bottom)
                CollideTriangle(body, tri, contacts);
    }
}

bool CPhysicsEngine::CollideSurface(CRigidBody* body, const CCollisionSurface& surface,
                                    std::vector<SContact*>& contacts)
{
    const MATH::STriangle& t0 = surface.mTriangles->first;
    const MATH::STriangle& t1 = surface.mTriangles->second;
    const std::vector<MATH::SSphere>& spheres = body->mTemplate->mSpheres;
    bool any = false;
    for (std::size_t i = 0; i < spheres.size(); ++i)
    {
        const MATH::SSphere s{body->SphereCentre(i), spheres[i].radius};
        const double dist = MATH::DotD(s.centre, t0.normal) - t0.planeDistance;
        // The comparison is strict and uses no skin, and a NaN distance is skipped as well.
        if (!(std::fabs(dist) < s.radius))
            continue;
        MATH::SVector3<float> point;
        // Either triangle is enough, and the point comes from the one that hit, with t1 tried
        // first.
        if (!MATH::SphereTriangleContact(s, t1, &point) && !MATH::SphereTriangleContact(s, t0, &point))
            continue;
        SContact* contact = new SContact;
        contact->mPoint = point;
        contact->mNormal = t0.normal;
        contact->mBodyA = body;
        contact->mSphereA = static_cast<int>(i);
        // The push leaves the centre at radius + 1 from the plane on the normal's side, whichever
        // side it was on. With a radius of 2, a distance of 1.5 gives 1.5 and a distance of -1
        // gives 4; both end at 3.
        contact->mDepth = static_cast<float>(double(s.radius) - dist + 1.0);
        InsertContact(contacts, contact);
        any = true;
    }
    return any;
}

void CPhysicsEngine::Collide(CRigidBody* body)
{
    if (!mGroundMap || !body->mOwner || !body->mTemplate)
        return;
    std::vector<SContact*>& contacts = mFoundContacts;
    // The pointers from the last call are dropped, not deleted: each contact was either deleted
    // there or passed to mRestingContacts.
    contacts.clear();

    // Body pairs; a partner met in several shared cells is tested once.
    const std::uint64_t stamp = ++mPairStamp;
    // Stamping the body itself makes the loop below skip it when it meets itself in a cell.
    body->mPairStamp = stamp;
    const MATH::SSphere mine = BoundingSphere(body);
    for (GridNode* cell : body->mGridCells)
    {
        if (!cell)
            continue;
        for (CRigidBody* other : cell->mBodies)
        {
            if (!other || other->mPairStamp == stamp || !other->mOwner || !other->mTemplate)
                continue;
            other->mPairStamp = stamp;
            if (body->SharesGroupWith(*other))
                continue;
            if (!MATH::SpheresOverlap(mine, BoundingSphere(other)))
                continue;
            if (SContact* c = MATH::CollideBodies(body, other))
                InsertContact(contacts, c);
        }
    }

    // A body of mass zero skips the terrain but is still tested against other bodies and the
    // collision surfaces.
    if (body->Mass() != 0.0f)
        CollideLevelTriangles(body, contacts);

    if (mCollisionSurfaces)
        for (CBaseObject* child = mCollisionSurfaces->mChild; child; child = child->mNext)
        {
            const CCollisionSurface* surface = dynamic_cast<const CCollisionSurface*>(child);
            if (surface && surface->IsValid())
                CollideSurface(body, *surface, contacts);
        }

    body->mTouching = !contacts.empty();
    if (contacts.empty())
        return;

    const SContact& deepest = *contacts.front();
    // Only the deepest contact moves the body, since adding up the pushes of several contacts on
    // one slope would throw it too far. The partner is not moved here.
    if (deepest.mDepth > 0.0f && body->InverseMass() != 0.0f && body->mCollide &&
        (!deepest.mBodyB || deepest.mBodyB->mCollide))
        body->mOwner->mPosition += deepest.mNormal * deepest.mDepth;

    for (const SContact* c : contacts)
    {
        // A pair is noted on both sides. Contacts with terrain and with collision surfaces are
        // both noted as the ground object, once per contact, so a list can name it repeatedly.
        if (c->mBodyB)
        {
            body->mContacts.push_back(c->mBodyB->mOwner);
            c->mBodyB->mContacts.push_back(body->mOwner);
        }
        else if (mGroundObject)
            body->mContacts.push_back(mGroundObject);
    }

    // The depth is copied because the loop below may delete the contact that deepest refers to.
    const float deepestDepth = deepest.mDepth;
    std::vector<SContact*>& bouncing = mBouncingContacts;
    bouncing.clear();
    for (SContact* c : contacts)
    {
        // Only contacts within 0.001 of the deepest get a response: of depths 0.5, 0.4995 and 0.3
        // the last is deleted. Bouncing contacts are set aside so that all sorting is done before
        // the first impulse is applied.
        if (std::fabs(deepestDepth - c->mDepth) >= 0.001f)
            delete c;
        else if (IsRestingContact(*c))
            mRestingContacts.push_back(c);
        else
            bouncing.push_back(c);
    }
    for (SContact* c : bouncing)
    {
        ApplyCollisionImpulse(*c);
        delete c;
    }
}

// The running result of one query: TestSegmentBody narrows it body by body, and a null owner means
// nothing has been hit yet.
struct CPhysicsEngine::SSegmentHit
{
    explicit SSegmentHit(const MATH::SLineSegment3D& segment)
        : length(std::sqrt((segment.end - segment.start).LengthSquaredD())),
          middle((segment.start + segment.end) * 0.5f), half(length * 0.5)
    {
    }
    // A zero, infinite or undefined length meets nothing.
    bool Usable() const { return length > 0.0 && std::isfinite(length); }

    // Members are initialised in the order they are declared, so length has to stay ahead of half,
    // which is computed from it.
    double length = 0.0;
    float fraction = 0.0f;
    CGameObject* owner = nullptr;
    // A sphere around the whole segment rejects most bodies with a few
    // multiplications before the exact test.
    MATH::SVector3<float> middle;
    double half = 0.0;
};

void CPhysicsEngine::TestSegmentBody(const MATH::SLineSegment3D& segment, const CRigidBody& body,
                                     SSegmentHit& best) const
{
    if (!body.mOwner || !body.mTemplate)
        return;
    const MATH::SSphere bound = BoundingSphere(&body);
    // A segment 10 long and a body of radius 2 can meet only if the body's centre is within 5 + 2
    // = 7 of the segment's middle. Comparing squares avoids a root.
    const double reach = best.half + bound.radius;
    if ((bound.centre - best.middle).LengthSquaredD() > reach * reach)
        return;
    if (!MATH::SegmentSphereContact(segment.start, segment.end, bound))
        return;
    const std::vector<MATH::SSphere>& spheres = body.mTemplate->mSpheres;
    for (std::size_t i = 0; i < spheres.size(); ++i)
    {
        MATH::SVector3<float> p;
        if (!MATH::SegmentSphereContact(segment.start, segment.end,
                                        MATH::SSphere{body.SphereCentre(i), spheres[i].radius}, &p))
            continue;
        // The division relies on the callers having checked Usable. A touch 4 units along a
        // segment of length 10 gives 0.4.
        const float f = static_cast<float>(std::sqrt((p - segment.start).LengthSquaredD()) / best.length);
        // The owner marks whether there is a hit, because a fraction of 0 is a valid one. On equal
        // fractions the earlier find stays.
        if (!best.owner || f < best.fraction)
        {
            best.fraction = f;
            best.owner = body.mOwner;
        }
    }
}

// The grid cells under the segment's bounding box, widened by a unit so a
// body touching it exactly on a cell border is met; false when the box
// leaves the grid, whose outside no cell holds.
bool CPhysicsEngine::SegmentCells(const MATH::SLineSegment3D& segment, int& i0, int& i1, int& k0, int& k1) const
{
    if (mGrid.empty())
        return false;
    double ax, az, bx, bz;
    GridCoordinates(segment.start, ax, az);
    GridCoordinates(segment.end, bx, bz);
    constexpr double Margin = 1.0;
    const double x0 = std::min(ax, bx) - Margin, x1 = std::max(ax, bx) + Margin;
    const double z0 = std::min(az, bz) - Margin, z1 = std::max(az, bz) + Margin;
    // Written so that NaN coordinates also fail, which sends QuerySegment to the full body list.
    // Passing also keeps the casts below in range.
    if (!(x0 >= 0.0) || !(z0 >= 0.0) || !(x1 < double(mColumns) * mCellWidth) || !(z1 < double(mRows) * mCellDepth))
        return false;
    // Both ends of these ranges are inclusive, unlike those in UpdateGrid. With cells of 40, local
    // x from 30 to 75 widens to 29 to 76 and gives columns 0 to 1.
    i0 = static_cast<int>(x0 / mCellWidth);
    i1 = std::min(static_cast<int>(x1 / mCellWidth), mColumns - 1);
    k0 = static_cast<int>(z0 / mCellDepth);
    k1 = std::min(static_cast<int>(z1 / mCellDepth), mRows - 1);
    return true;
}

namespace
{
// Both outputs are optional, and a miss writes them too, as 0 and null, so callers never read
// stale values.
bool Answer(bool found, float fractionFound, CGameObject* owner, float* fraction, CGameObject** hit)
{
    if (fraction)
        *fraction = found ? fractionFound : 0.0f;
    if (hit)
        *hit = found ? owner : nullptr;
    return found;
}
}

bool CPhysicsEngine::QuerySegment(const MATH::SLineSegment3D& segment, float* fraction, CGameObject** hit) const
{
    int i0, i1, k0, k1;
    if (!SegmentCells(segment, i0, i1, k0, k1))
        return QuerySegmentAllBodies(segment, fraction, hit);
    SSegmentHit best(segment);
    if (best.Usable())
    {
        // A body usually lies in several cells, and the stamp lets it be tested once per query.
        // This counter is separate from Collide's, and it is mutable, as is the one in the body,
        // because the query is const.
        const std::uint64_t stamp = ++mQueryStamp;
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; ++i)
                for (const CRigidBody* body : mGrid[static_cast<std::size_t>(k) * mColumns + i].mBodies)
                {
                    if (!body || body->mQueryStamp == stamp)
                        continue;
                    body->mQueryStamp = stamp;
                    TestSegmentBody(segment, *body, best);
                }
    }
    return Answer(best.owner != nullptr, best.fraction, best.owner, fraction, hit);
}

bool CPhysicsEngine::QuerySegmentAllBodies(const MATH::SLineSegment3D& segment, float* fraction,
                                           CGameObject** hit) const
{
    SSegmentHit best(segment);
    if (best.Usable())
        for (const CRigidBody* body : mBodies)
            TestSegmentBody(segment, *body, best);
    return Answer(best.owner != nullptr, best.fraction, best.owner, fraction, hit);
}
}
