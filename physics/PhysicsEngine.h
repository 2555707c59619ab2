#pragma once
#include "core/BaseObject.h"
#include "core/math/MathTypes.h"
#include "physics/Contact.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

class CGameObject;

namespace CORE
{
struct SHeightMapData;
}
namespace MANAGER
{
class CRaceLevel;
}

namespace PHYSICS
{
class CCollisionSurface;
class CRigidBody;
class CRigidBodyTemplate;

// The one physics engine: owns the rigid-body templates, keeps every
// registered body, the collision grid of the current race level and the
// pending resting contacts, and moves the bodies by two sub-steps a frame.
// Its active bit is the update bit of physics.
class CPhysicsEngine : public CBaseObject
{
public:
    // Reads the templates from "Data/physicstemplates.obt".
    CPhysicsEngine();
    // Reads the templates from the given file instead (tests, tools).
    explicit CPhysicsEngine(const std::string& templatesFile);
    ~CPhysicsEngine() override;

    void Update() override;
    void Draw() override {}
    CBaseObject* Clone() override { return nullptr; }

    void Step(float h);
    void AddBody(CRigidBody* body);
    void RemoveBody(CRigidBody* body);
    void ResetEngine();

    // Builds the grid from the level's ground map and collision surfaces
    // and turns physics on. A level without a ground map (menus), or one
    // whose ground map node holds no terrain data, gets no grid: bodies then
    // fall freely. A missing ground map is reported when the level is
    // expected to have one (a race, not a menu).
    void InitializeLevel(MANAGER::CRaceLevel* level);
    void InitializeLevel(CBaseObject* groundMap, CBaseObject* collisionSurfaces, bool groundExpected = true);

    CRigidBodyTemplate* FindTemplate(const std::string& name) const;
    // Reads templates and links them under the templates node; returns how
    // many were read.
    int ReadTemplates(std::istream& in);

    void UpdateGrid(CRigidBody* body);
    void RemoveFromGrid(CRigidBody* body);
    void Collide(CRigidBody* body);
    // The nearest body a segment passes through: its owner and the fraction
    // of the segment's length to the first touched sphere. Bodies are found
    // through the collision grid, as the last grid update placed them
    // (every step for moving bodies), so a probe costs what the bodies near
    // it cost; without a grid, or for a segment reaching past the grid,
    // every body is tested.
    bool QuerySegment(const MATH::SLineSegment3D& segment, float* fraction, CGameObject** hit) const;
    // The same answer from every registered body, without the grid.
    bool QuerySegmentAllBodies(const MATH::SLineSegment3D& segment, float* fraction, CGameObject** hit) const;
    void ProcessBody(CRigidBody* body);

    // Collision response.
    static bool IsRestingContact(const SContact& c);
    static void ApplyCollisionImpulse(const SContact& c);
    static void ResolveRestingContact(const SContact& c);

    // Decides whether a body that fell out of the world is a player's car
    // (put back above the track) or anything else (removed). Set by the
    // game to its id tables; objects without an id are never players.
    std::function<bool(const CGameObject* owner)> mIsPlayer;

    // The engine the manager built: set by the constructor, cleared by the
    // destructor of that same engine, so it lives as long as "System" (a
    // reload builds a new one). Null before the manager is built and in
    // tests without one. The main thread steps it; the level loader thread
    // only looks rigid-body templates up through it while it builds bodies
    // (the templates do not change once the engine has read them).
    static CPhysicsEngine* Instance;

    int mNextCollisionGroup = 1;
    // Told apart from every engine built before it in this run (a reload
    // builds a new one whose group counter starts again).
    const std::uint64_t mSerial;
    std::vector<GridNode> mGrid;
    float mCellWidth = 40.0f;
    float mCellDepth = 40.0f;
    int mColumns = 0;
    int mRows = 0;
    const CORE::SHeightMapData* mGroundMap = nullptr;
    // The ground map's owner ("Ground Map"); its position places the map.
    CGameObject* mGroundObject = nullptr;
    CBaseObject* mCollisionSurfaces = nullptr;
    float mStepLength = 0.0f;
    CBaseObject* mBodiesNode = nullptr;
    CBaseObject* mTemplatesNode = nullptr;
    std::vector<CRigidBody*> mBodies;
    std::vector<SContact*> mRestingContacts;

    static constexpr float BaseCellSize = 40.0f;
    static constexpr float Gravity = 200.0f;
    static constexpr float MaxStep = 0.025f;
    static constexpr float OutOfWorldY = -100.0f;

private:
    void Construct(const std::string& templatesFile);
    void ClearGrid();
    void AddTriangle(const MATH::STriangle& tri);
    // Local grid coordinates of a world point (x runs opposite to world x).
    void GridCoordinates(const MATH::SVector3<float>& p, double& lx, double& lz) const;
    void CollideLevelTriangles(CRigidBody* body, std::vector<SContact*>& contacts);
    void CollideTriangle(CRigidBody* body, const MATH::STriangle& tri, std::vector<SContact*>& contacts);
    bool CollideSurface(CRigidBody* body, const CCollisionSurface& surface, std::vector<SContact*>& contacts);
    void CheckOutOfWorld(CRigidBody* body);
    void Integrate(CRigidBody* body, float h);
    void ApplyDamping(CRigidBody* body, float h);
    void ApplyRestThresholds(CRigidBody* body);
    void EraseFromContactLists(CGameObject* owner);

    // Segment queries: the nearest hit so far of one body's spheres.
    struct SSegmentHit;
    void TestSegmentBody(const MATH::SLineSegment3D& segment, const CRigidBody& body, SSegmentHit& best) const;
    bool SegmentCells(const MATH::SLineSegment3D& segment, int& i0, int& i1, int& k0, int& k1) const;

    MATH::SVector3<float> mGroundOrigin;
    std::uint64_t mPairStamp = 0;
    mutable std::uint64_t mQueryStamp = 0;
    // Collide's lists, kept between calls so a step allocates nothing for them.
    std::vector<SContact*> mFoundContacts;
    std::vector<SContact*> mBouncingContacts;
};

// Puts a contact before the first one that is shallower.
void InsertContact(std::vector<SContact*>& contacts, SContact* c);
// Writes [x,y,z].
void WriteVector(std::ostream& out, const MATH::SVector3<float>& v);
}

namespace MATH
{
// The contact of body A's first sphere that overlaps one of B's, or null
// (the caller owns it).
PHYSICS::SContact* CollideBodies(PHYSICS::CRigidBody* a, PHYSICS::CRigidBody* b);
}
