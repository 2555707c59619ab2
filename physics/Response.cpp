#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"

#include "core/GameObject.h"

#include <cmath>

namespace PHYSICS
{
namespace
{
constexpr double AngularImpulseThreshold = 3000.0;
constexpr double RestingSpeedLimit = -100.0;

using V3 = MATH::SVector3<float>;

// Normal speed of a contact (linear velocities only).
double NormalSpeed(const SContact& c)
{
    V3 v = c.mBodyA->mOwner->mVelocity;
    if (c.mBodyB)
        v -= c.mBodyB->mOwner->mVelocity;
    return MATH::DotD(c.mNormal, v);
}

bool Usable(const SContact& c)
{
    return c.mBodyA && c.mBodyA->mOwner && (!c.mBodyB || c.mBodyB->mOwner);
}

void AddAngularAboveThreshold(CRigidBody& b, const V3& dL)
{
    if (dL.LengthSquaredD() > AngularImpulseThreshold * AngularImpulseThreshold)
        b.mAngularMomentum += dL;
}

struct SPairTerms
{
    V3 rAxn, rBxn;
    double vrel = 0.0;
    double denominator = 0.0;
};

SPairTerms PairTerms(const SContact& c)
{
    CRigidBody& A = *c.mBodyA;
    CRigidBody& B = *c.mBodyB;
    SPairTerms t;
    const V3 rA = c.mPoint - A.mOwner->mPosition;
    const V3 rB = c.mPoint - B.mOwner->mPosition;
    t.rAxn = MATH::Cross(rA, c.mNormal);
    t.rBxn = MATH::Cross(rB, c.mNormal);
    const V3 kA = A.mInverseWorldInertia * t.rAxn;
    const V3 kB = B.mInverseWorldInertia * t.rBxn;
    t.vrel = MATH::DotD(A.mOwner->mVelocity - B.mOwner->mVelocity, c.mNormal) +
             MATH::DotD(A.mOwner->mAngularVelocity, t.rAxn) - MATH::DotD(B.mOwner->mAngularVelocity, t.rBxn);
    t.denominator = double(A.InverseMass()) + B.InverseMass() + MATH::DotD(kA, t.rAxn) + MATH::DotD(kB, t.rBxn);
    return t;
}

// The same terms for a contact with the ground, which does not move.
struct SGroundTerms
{
    V3 rA, rxn;
    double vrel = 0.0;
    double denominator = 0.0;
};

SGroundTerms GroundTerms(const SContact& c)
{
    CRigidBody& A = *c.mBodyA;
    const CGameObject& o = *A.mOwner;
    SGroundTerms t;
    t.rA = c.mPoint - o.mPosition;
    t.rxn = MATH::Cross(t.rA, c.mNormal);
    const V3 k = A.mInverseWorldInertia * t.rxn;
    t.denominator = double(A.InverseMass()) + MATH::DotD(k, t.rxn);
    t.vrel = MATH::DotD(o.mVelocity, c.mNormal) + MATH::DotD(o.mAngularVelocity, t.rxn);
    return t;
}

// Gives one body of a pair its share j of an impulse along n; false for a
// body that cannot move.
bool Push(CRigidBody& b, const V3& n, const V3& rxn, float j)
{
    if (b.InverseMass() == 0.0f)
        return false;
    b.mLinearMomentum += n * j;
    b.mAngularMomentum += rxn * j;
    b.UpdateVelocities();
    return true;
}
}

bool CPhysicsEngine::IsRestingContact(const SContact& c)
{
    if (!Usable(c))
        return false;
    const double vn = NormalSpeed(c);
    return vn <= 0.0 && vn > RestingSpeedLimit;
}

void CPhysicsEngine::ApplyCollisionImpulse(const SContact& c)
{
    if (!Usable(c))
        return;
    CRigidBody& A = *c.mBodyA;
    const V3& n = c.mNormal;

    // A contact whose point already moves away needs no bounce: the impulse
    // would pull the body back into the surface. The point's velocity (with
    // the spin) decides, the one the impulse is computed from.
    if (!c.mBodyB)
    {
        if (A.InverseMass() == 0.0f || !A.mCollide)
            return;
        const SGroundTerms g = GroundTerms(c);
        if (g.vrel > 0.0 || !(g.denominator > 0.0))
            return;
        const double j = -1.6 * g.vrel / g.denominator;
        A.mLinearMomentum += n * static_cast<float>(j);
        // Steep surfaces take most of the momentum, vertical ones all of it.
        const float s = std::fabs(n.y);
        A.mLinearMomentum *= s > 0.8f ? 1.0f : s;
        AddAngularAboveThreshold(A, g.rxn * static_cast<float>(j));
        A.mAngularMomentum *= 0.5f;
        A.UpdateVelocities();
        return;
    }

    CRigidBody& B = *c.mBodyB;
    if (!A.mCollide || !B.mCollide)
        return;
    const SPairTerms t = PairTerms(c);
    if (t.vrel > 0.0 || !(t.denominator > 0.0))
        return;
    const float j = static_cast<float>(-1.2 * t.vrel / t.denominator);
    Push(A, n, t.rAxn, j);
    Push(B, n, t.rBxn, -j);
}

void CPhysicsEngine::ResolveRestingContact(const SContact& c)
{
    if (!IsRestingContact(c))
        return;
    CRigidBody& A = *c.mBodyA;
    const V3& n = c.mNormal;

    if (!c.mBodyB)
    {
        if (A.InverseMass() == 0.0f || !A.mCollide)
            return;
        const CGameObject& o = *A.mOwner;
        const SGroundTerms g = GroundTerms(c);
        // A point that leaves through spin is not held: the impulse would
        // pull the body into the surface.
        if (g.vrel > 0.0 || !(g.denominator > 0.0))
            return;
        const V3& rA = g.rA;
        const double j = -g.vrel / g.denominator;
        // Velocity of the contact point before this impulse.
        const V3 u = o.mVelocity + MATH::Cross(o.mAngularVelocity, rA);
        A.mLinearMomentum += n * static_cast<float>(j);
        AddAngularAboveThreshold(A, g.rxn * static_cast<float>(j));

        const double nn = MATH::DotD(n, n);
        const V3 ut = nn > 0.0 ? u - n * static_cast<float>(MATH::DotD(u, n) / nn) : u;
        const double slide = std::sqrt(ut.LengthSquaredD());
        if (slide > 0.0)
        {
            const V3 t = ut / static_cast<float>(slide);
            const std::size_t sphere = static_cast<std::size_t>(c.mSphereA);
            const double friction = sphere < A.mFriction.size() ? A.mFriction[sphere] : 0.0;
            const double F = std::fabs(j) * friction;
            const double stop = slide * A.Mass();
            const V3 impulse = t * static_cast<float>(-(F <= stop ? F : stop));
            // Friction acts on the body's motion along the surface as a
            // whole; passed through ApplyImpulse only its part along rA
            // would remain, and a sphere resting on a slope would slide.
            A.mLinearMomentum += impulse;
            AddAngularAboveThreshold(A, MATH::Cross(rA, impulse));
        }
        A.UpdateVelocities();
        return;
    }

    CRigidBody& B = *c.mBodyB;
    if (!A.mCollide || !B.mCollide)
        return;
    const SPairTerms t = PairTerms(c);
    if (t.vrel > 0.0 || !(t.denominator > 0.0))
        return;
    const float j = static_cast<float>(-t.vrel / t.denominator);
    const double nn = MATH::DotD(n, n);
    auto tangent = [&](const V3& v) {
        V3 tv = nn > 0.0 ? v - n * static_cast<float>(MATH::DotD(v, n) / nn) : v;
        tv.Normalize();
        return tv;
    };
    if (Push(A, n, t.rAxn, j))
    {
        A.ApplyImpulse(c.mPoint, tangent(A.mOwner->mVelocity) * (j * -0.01f));
        A.UpdateVelocities();
    }
    if (Push(B, n, t.rBxn, -j))
    {
        B.ApplyImpulse(c.mPoint, tangent(B.mOwner->mVelocity) * (j * 0.01f));
        B.UpdateVelocities();
    }
}
}
