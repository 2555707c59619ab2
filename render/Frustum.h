#pragma once
#include "core/math/Geometry.h"
#include "core/math/Matrix.h"

namespace GRAPHICS
{
// The six planes of a view volume, each (a, b, c, d) stored as normal
// (a, b, c) and distance d, so a point p is inside when
// normal . p + d > 0. Order: left, right, near, far, top, bottom.
struct SFrustum
{
    MATH::SPlane3D planes[6];
    // (a, c) of the left, right and near planes, each of length 1 in 2D.
    float groundLines[3][2] = {{0, 0}, {0, 0}, {0, 0}};
};

// Planes from the matrix that takes world to clip coordinates (projection x
// modelview), each normalised by the length of (a, b, c). A degenerate row
// combination leaves its plane as computed (never NaN).
SFrustum FrustumFromClip(const MATH::SMatrix16& clip);

// True when the sphere reaches strictly inside every plane:
// a x + b y + c z + d > -radius for all six.
bool SphereInFrustum(const SFrustum& frustum, const MATH::SVector3<float>& centre, float radius);
}
