#pragma once
#include "core/BaseObject.h"
#include "core/math/MathTypes.h"

#include <istream>
#include <string>
#include <vector>

namespace PHYSICS
{
// One weighted sphere as the templates file gives it.
struct SMassPoint
{
    float x = 0, y = 0, z = 0, radius = 0, mass = 0;
};

// The shape and mass of one kind of body: spheres around the centre of
// mass, a bounding sphere and the body-space inertia tensor. A mass of 0
// makes an immovable body.
class CRigidBodyTemplate : public CBaseObject
{
public:
    CRigidBodyTemplate(const std::string& name, const std::vector<SMassPoint>& points, float friction);
    CRigidBodyTemplate(const CRigidBodyTemplate& other) = default;
    ~CRigidBodyTemplate() override = default;

    CBaseObject* Clone() override { return new CRigidBodyTemplate(*this); }

    std::vector<MATH::SSphere> mSpheres;
    MATH::SSphere mBoundingSphere;
    MATH::SMatrix16 mBodyInertia;
    MATH::SMatrix16 mInverseBodyInertia;
    float mMass = 0.0f;
    float mInverseMass = 0.0f;
    float mFriction = 0.0f;

private:
    void ComputeMass(const std::vector<SMassPoint>& points);
    void CentreOnMass(const std::vector<SMassPoint>& points);
    void ComputeBoundingSphere();
    void ComputeInertia(const std::vector<SMassPoint>& points);
};

// Reads one template block, the stream standing just after its
// "[RIGID_BODY_TEMPLATE]" line. Null (with a "PHYSICS:" line) when a keyword
// is missing or out of place, a number cannot be read, or a mass or radius
// is negative.
CRigidBodyTemplate* LoadTemplate(std::istream& in);

// Reads a whole templates file: the templates up to the end marker, or up
// to the first block that fails.
std::vector<CRigidBodyTemplate*> ReadTemplateFile(std::istream& in);
}
