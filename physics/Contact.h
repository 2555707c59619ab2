#pragma once
#include "core/math/MathTypes.h"

#include <vector>

namespace PHYSICS
{
class CRigidBody;

// One cell of the collision grid.
struct GridNode
{
    // Bodies overlapping the cell; a removed body leaves a null slot that the
    // next entry reuses, so moving bodies do not shift the vector.
    std::vector<CRigidBody*> mBodies;
    // Level triangles whose centroid lies in the cell.
    std::vector<MATH::STriangle> mTriangles;
    // Highest y of the cell's triangles.
    float mTop = -9999999.0f;
};

// One contact found by the collision pass.
struct SContact
{
    MATH::SVector3<float> mPoint;
    // The triangle's (or surface's) normal, or the direction from B's sphere
    // centre to A's for a pair.
    MATH::SVector3<float> mNormal;
    CRigidBody* mBodyA = nullptr;
    // Null for level geometry.
    CRigidBody* mBodyB = nullptr;
    int mSphereA = -1;
    int mSphereB = -1;
    float mDepth = 0.0f;
};
}
