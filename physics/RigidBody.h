#pragma once
#include "core/BaseObject.h"
#include "core/math/MathTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameObject;

namespace PHYSICS
{
class CRigidBodyTemplate;
struct GridNode;

// One physical body: a template's weighted spheres moving a game object (its
// owner), whose position, velocity and angular velocity it writes. The body
// holds the momenta, the orientation and the world inertia.
class CRigidBody : public CBaseObject
{
public:
    // `tmpl` must not be null; CRigidBody::Create checks the name first.
    CRigidBody(const std::string& name, CRigidBodyTemplate* tmpl, CGameObject* owner);
    CRigidBody(const CRigidBody& other);
    ~CRigidBody() override;

    // A body of the named template, or null with a "PHYSICS:" line when the
    // engine has no such template (names also arrive from peers).
    static CRigidBody* Create(const std::string& name, const std::string& templateName, CGameObject* owner);

    void Draw() override {}
    CBaseObject* Clone() override { return new CRigidBody(*this); }

    void SetOwner(CGameObject* owner) { mOwner = owner; }
    // Swaps the template (a landed flare becomes "Immobile"): the friction
    // table and the inertia follow the new shape.
    void SetTemplate(CRigidBodyTemplate* tmpl);

    void Init();
    void ApplyImpulse(const MATH::SVector3<float>& point, const MATH::SVector3<float>& J);
    void ApplyLocalImpulse(const MATH::SVector3<float>& point, const MATH::SVector3<float>& J);
    void AddVelocity(const MATH::SVector3<float>& dv);
    void AddLocalVelocity(const MATH::SVector3<float>& dv);
    void AddLocalAngularVelocity(const MATH::SVector3<float>& dw);
    void AddCollisionGroup(int id);
    void RemoveCollisionGroup(int id);
    bool SharesGroupWith(const CRigidBody& other) const;

    void UpdateOrientation(float h);
    void UpdateWorldInertia();
    void UpdateInverseInertia();
    // v = p / m and w = inverse world inertia x L, written to the owner.
    void UpdateVelocities();

    // World centre of template sphere i, and of the bounding sphere.
    MATH::SVector3<float> SphereCentre(std::size_t i) const;
    MATH::SVector3<float> BoundingCentre() const;
    float Mass() const;
    float InverseMass() const;

    CGameObject* mOwner = nullptr;
    std::vector<CGameObject*> mContacts;
    std::uint8_t mCollide = 1;
    std::uint8_t mGravity = 1;
    std::uint8_t mDamping = 1;
    std::vector<GridNode*> mGridCells;
    CRigidBodyTemplate* mTemplate = nullptr;
    std::vector<float> mFriction;
    MATH::SVector3<float> mLinearMomentum;
    MATH::SVector3<float> mAngularMomentum;
    MATH::SMatrix16 mOrientation;
    MATH::SMatrix16 mWorldInertia;
    MATH::SMatrix16 mInverseWorldInertia;
    float mLinearDamping = 0.4f;
    float mAngularDamping = 2.5f;
    std::uint8_t mProcessed = 0;
    std::vector<int> mCollisionGroups;

    // Whether the body's last collision pass found any contact; the rest
    // thresholds only stop bodies that touch something.
    bool mTouching = false;
    // Marks partners already tested in the current collision pass.
    std::uint64_t mPairStamp = 0;
    // The last segment query that tested this body (one test per query,
    // however many of the query's grid cells hold it).
    mutable std::uint64_t mQueryStamp = 0;
};

// A world object's handle on its body: registers the body with the engine on
// the object's first update and takes it out again when the object dies.
class CPhysicsObject
{
public:
    CPhysicsObject() = default;
    explicit CPhysicsObject(CRigidBody* body) : mBody(body) {}
    CPhysicsObject(const CPhysicsObject& other);
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;
    ~CPhysicsObject();

    // A handle with a new body of the named template, or null (with a
    // "PHYSICS:" line) when there is no such template.
    static CPhysicsObject* Create(const std::string& templateName, CGameObject* owner);

    void SetParent(CGameObject* owner);
    void Simulate();

    CRigidBody* mBody = nullptr;
    bool mRegistered = false;
};
}
