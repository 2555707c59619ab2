/*
 * Turns impulses into momenta and momenta into the owner's velocities. Impulses and velocity
 * changes only add to the linear and angular momentum; the owner sees them once UpdateVelocities
 * runs, which overwrites whatever velocity it had. After UpdateOrientation has turned the body,
 * UpdateWorldInertia and then UpdateInverseInertia must run, or the angular velocity is worked out
 * from the old pose. The handle at the end owns its body, registers it with the engine once and
 * deletes it.
 */
#include "physics/RigidBody.h"

#include "core/GameObject.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBodyTemplate.h"

#include <algorithm>
#include <cmath>

namespace PHYSICS
{
namespace
{
// Angular impulses at or below this size are dropped, so small knocks do
// not set bodies spinning.
constexpr double AngularImpulseThreshold = 3000.0;

MATH::SVector3<float> Column(const MATH::SMatrix16& m, int c)
{
    return MATH::SVector3<float>(m.At(0, c), m.At(1, c), m.At(2, c));
}

void SetColumn(MATH::SMatrix16& m, int c, const MATH::SVector3<float>& v)
{
    m.At(0, c) = v.x;
    m.At(1, c) = v.y;
    m.At(2, c) = v.z;
}

bool Finite(const MATH::SMatrix16& m)
{
    for (float f : m.m)
        if (!std::isfinite(f))
            return false;
    return true;
}
}

CRigidBody::CRigidBody(const std::string& name, CRigidBodyTemplate* tmpl, CGameObject* owner)
    : CBaseObject(name), mOwner(owner)
{
    SetTemplate(tmpl);
}

// The copy has no owner and no grid cells, and UpdateOrientation and UpdateVelocities do nothing
// until SetOwner gives it one. The orientation is copied before SetTemplate runs because the world
// inertia is built from it.
CRigidBody::CRigidBody(const CRigidBody& other)
    : CBaseObject(other), mCollide(other.mCollide), mGravity(other.mGravity), mDamping(other.mDamping),
      mLinearMomentum(other.mLinearMomentum), mAngularMomentum(other.mAngularMomentum),
      mOrientation(other.mOrientation)
{
    SetTemplate(other.mTemplate);
    mInverseWorldInertia = other.mInverseWorldInertia;
}

// Runs for bodies that were never added too, so RemoveBody is also called with bodies the engine
// does not hold.
CRigidBody::~CRigidBody()
{
    // Whoever deletes a body, the engine must not keep it.
    if (CPhysicsEngine::Instance)
        CPhysicsEngine::Instance->RemoveBody(this);
}

CRigidBody* CRigidBody::Create(const std::string& name, const std::string& templateName, CGameObject* owner)
{
    CRigidBodyTemplate* tmpl = CPhysicsEngine::Instance ? CPhysicsEngine::Instance->FindTemplate(templateName) : nullptr;
    if (!tmpl)
    {
        sDebugOut << "PHYSICS: no rigid-body template \"" << templateName << "\"" << std::endl;
        return nullptr;
    }
    return new CRigidBody(name, tmpl, owner);
}

// Each sphere's friction goes back to the template's value. The momenta stay: after a swap to a
// template of mass 0, the next UpdateVelocities gives a linear velocity of 0.
void CRigidBody::SetTemplate(CRigidBodyTemplate* tmpl)
{
    mTemplate = tmpl;
    mFriction.assign(tmpl ? tmpl->mSpheres.size() : 0, tmpl ? tmpl->mFriction : 0.0f);
    UpdateWorldInertia();
    UpdateInverseInertia();
}

float CRigidBody::Mass() const
{
    return mTemplate ? mTemplate->mMass : 0.0f;
}

float CRigidBody::InverseMass() const
{
    return mTemplate ? mTemplate->mInverseMass : 0.0f;
}

void CRigidBody::Init()
{
    mLinearMomentum = MATH::SVector3<float>();
    mAngularMomentum = MATH::SVector3<float>();
    mOrientation.Init();
    mWorldInertia.Init();
    mInverseWorldInertia.Init();
    UpdateWorldInertia();
    UpdateInverseInertia();
}

void CRigidBody::ApplyImpulse(const MATH::SVector3<float>& point, const MATH::SVector3<float>& J)
{
    if (!mOwner || point == mOwner->mPosition)
    {
        mLinearMomentum += J;
        return;
    }
    const MATH::SVector3<float> r = point - mOwner->mPosition;
    // Only the part of J along r moves the body as a whole. With r = (2, 0, 0) and J = (5, 7, 0)
    // the linear momentum gains (5, 0, 0), while r x J = (0, 0, 14) is below the threshold and is
    // dropped.
    mLinearMomentum += MATH::Project(J, r);
    const MATH::SVector3<float> dL = MATH::Cross(r, J);
    if (dL.LengthSquaredD() > AngularImpulseThreshold * AngularImpulseThreshold)
        mAngularMomentum += dL;
}

void CRigidBody::ApplyLocalImpulse(const MATH::SVector3<float>& point, const MATH::SVector3<float>& J)
{
    MATH::SVector3<float> p = mOrientation * point;
    if (mOwner)
        p += mOwner->mPosition;
    // The point is turned and shifted into the world, but J is a direction and is only turned.
    ApplyImpulse(p, mOrientation * J);
}

void CRigidBody::AddVelocity(const MATH::SVector3<float>& dv)
{
    mLinearMomentum += dv * Mass();
}

void CRigidBody::AddLocalVelocity(const MATH::SVector3<float>& dv)
{
    mLinearMomentum += (mOrientation * dv) * Mass();
}

void CRigidBody::AddLocalAngularVelocity(const MATH::SVector3<float>& dw)
{
    if (!mTemplate)
        return;
    // The momentum is formed in body space, where the inertia is constant, then turned into the
    // world. The angular threshold does not apply here.
    mAngularMomentum += mOrientation * (mTemplate->mBodyInertia * dw);
}

void CRigidBody::AddCollisionGroup(int id)
{
    if (std::find(mCollisionGroups.begin(), mCollisionGroups.end(), id) == mCollisionGroups.end())
        mCollisionGroups.push_back(id);
}

void CRigidBody::RemoveCollisionGroup(int id)
{
    mCollisionGroups.erase(std::remove(mCollisionGroups.begin(), mCollisionGroups.end(), id), mCollisionGroups.end());
}

bool CRigidBody::SharesGroupWith(const CRigidBody& other) const
{
    for (int g : mCollisionGroups)
        if (std::find(other.mCollisionGroups.begin(), other.mCollisionGroups.end(), g) != other.mCollisionGroups.end())
            return true;
    return false;
}

void CRigidBody::UpdateOrientation(float h)
{
    if (!mOwner)
        return;
    const MATH::SVector3<float> hw = mOwner->mAngularVelocity * h;
    for (int c = 0; c < 3; ++c)
    {
        const MATH::SVector3<float> col = Column(mOrientation, c);
        // This first-order step scales the determinant by 1 + |hw|^2. From a true rotation, |hw| =
        // 0.2 gives 1.04 and is kept, 0.3 gives 1.09 and is rebuilt below. Small steps add up: at
        // 0.1 each, the fifth reaches 1.051.
        SetColumn(mOrientation, c, col + MATH::Cross(hw, col));
    }
    // NaN has to be caught here: it fails the length tests below, so the rebuild would keep it.
    if (!Finite(mOrientation))
    {
        mOrientation.Init();
        return;
    }
    const double det = MATH::Determinant3x3(mOrientation);
    if (std::fabs(1.0 - std::fabs(det)) <= 0.05)
        return;

    // Re-orthonormalise. Each axis has a fallback so a collapsed matrix
    // still yields a rotation.
    MATH::SVector3<float> c0 = Column(mOrientation, 0);
    if (c0.LengthSquaredD() == 0.0)
        c0 = MATH::SVector3<float>(1, 0, 0);
    c0.Normalize();
    MATH::SVector3<float> c1 = Column(mOrientation, 1);
    c1 -= c0 * MATH::Dot(c0, c1);
    if (c1.LengthSquaredD() < 1e-12)
    {
        // Any axis not along c0.
        const MATH::SVector3<float> axis =
            std::fabs(c0.y) < 0.9f ? MATH::SVector3<float>(0, 1, 0) : MATH::SVector3<float>(0, 0, 1);
        // c0 has unit length, so what is left of the chosen axis is at least about 0.43 long and
        // can be normalised.
        c1 = axis - c0 * MATH::Dot(c0, axis);
    }
    c1.Normalize();
    // The old third column is ignored; the cross product makes the result right-handed with
    // determinant 1.
    const MATH::SVector3<float> c2 = MATH::Cross(c0, c1);
    mOrientation.Init();
    SetColumn(mOrientation, 0, c0);
    SetColumn(mOrientation, 1, c1);
    SetColumn(mOrientation, 2, c2);
}

void CRigidBody::UpdateWorldInertia()
{
    if (!mTemplate)
    {
        mWorldInertia.Init();
        return;
    }
    // R is a rotation, so its transpose is its inverse (and never fails).
    mWorldInertia = mOrientation * mTemplate->mBodyInertia * MATH::Transpose(mOrientation);
    for (int i = 0; i < 3; ++i)
    {
        mWorldInertia.At(i, 3) = mWorldInertia.At(3, i) = 0.0f;
    }
    mWorldInertia.At(3, 3) = 1.0f;
}

void CRigidBody::UpdateInverseInertia()
{
    // Needs an up-to-date mWorldInertia. If inverting fails, the template's own inverse is turned
    // into the world instead.
    if (MATH::Invert(mWorldInertia, mInverseWorldInertia))
        return;
    if (mTemplate)
        mInverseWorldInertia = mOrientation * mTemplate->mInverseBodyInertia * MATH::Transpose(mOrientation);
    else
        mInverseWorldInertia.Init();
}

void CRigidBody::UpdateVelocities()
{
    if (!mOwner)
        return;
    mOwner->mVelocity = mLinearMomentum * InverseMass();
    mOwner->mAngularVelocity = mInverseWorldInertia * mAngularMomentum;
}

MATH::SVector3<float> CRigidBody::SphereCentre(std::size_t i) const
{
    // The caller must have set a template and pass an i below its sphere count.
    const MATH::SVector3<float>& local = mTemplate->mSpheres[i].centre;
    // One-sphere bodies (every projectile) sit at their centre of mass.
    MATH::SVector3<float> c = local == MATH::SVector3<float>() ? local : mOrientation * local;
    if (mOwner)
        c += mOwner->mPosition;
    return c;
}

MATH::SVector3<float> CRigidBody::BoundingCentre() const
{
    MATH::SVector3<float> c;
    if (mTemplate && !(mTemplate->mBoundingSphere.centre == MATH::SVector3<float>()))
        c = mOrientation * mTemplate->mBoundingSphere.centre;
    if (mOwner)
        c += mOwner->mPosition;
    return c;
}

// The cloned body has no owner until SetParent, and mRegistered starts false so that Simulate adds
// the new body itself.
CPhysicsObject::CPhysicsObject(const CPhysicsObject& other)
    : mBody(other.mBody ? static_cast<CRigidBody*>(other.mBody->Clone()) : nullptr)
{
}

CPhysicsObject::~CPhysicsObject()
{
    if (mRegistered && mBody && CPhysicsEngine::Instance)
        CPhysicsEngine::Instance->RemoveBody(mBody);
    delete mBody;
}

CPhysicsObject* CPhysicsObject::Create(const std::string& templateName, CGameObject* owner)
{
    CRigidBody* body = CRigidBody::Create(templateName, templateName, owner);
    return body ? new CPhysicsObject(body) : nullptr;
}

void CPhysicsObject::SetParent(CGameObject* owner)
{
    if (mBody)
        mBody->SetOwner(owner);
}

void CPhysicsObject::Simulate()
{
    if (mRegistered)
        return;
    if (mBody)
    {
        // Without an engine mRegistered stays false, so the next call tries again; a handle
        // without a body is marked at once.
        if (!CPhysicsEngine::Instance)
            return;
        CPhysicsEngine::Instance->AddBody(mBody);
    }
    mRegistered = true;
}
}
