/*
 * Builds the six planes of a view volume from a combined projection and modelview matrix, then
 * tests bounding spheres against them. Plane scales each result to a normal of length 1, so the
 * distances SphereInFrustum computes are in world units and can be compared with a radius.
 */
#include "render/Frustum.h"

#include <cmath>

namespace GRAPHICS
{
namespace
{
MATH::SPlane3D Plane(const MATH::SMatrix16& m, int row, float sign)
{
    MATH::SPlane3D p;
    p.normal = MATH::SVector3<float>(m.At(3, 0) + sign * m.At(row, 0), m.At(3, 1) + sign * m.At(row, 1),
                                     m.At(3, 2) + sign * m.At(row, 2));
    p.distance = m.At(3, 3) + sign * m.At(row, 3);
    const double length = std::sqrt(p.normal.LengthSquaredD());
    if (length > 0.0)
    {
        p.normal /= static_cast<float>(length);
        p.distance = static_cast<float>(p.distance / length);
    }
    return p;
}
} // namespace

SFrustum FrustumFromClip(const MATH::SMatrix16& clip)
{
    SFrustum f;
    f.planes[0] = Plane(clip, 0, 1.0f);  // left = r3 + r0
    f.planes[1] = Plane(clip, 0, -1.0f); // right = r3 - r0
    f.planes[2] = Plane(clip, 2, 1.0f);  // near = r3 + r2
    f.planes[3] = Plane(clip, 2, -1.0f); // far = r3 - r2
    f.planes[4] = Plane(clip, 1, -1.0f); // top = r3 - r1
    f.planes[5] = Plane(clip, 1, 1.0f);  // bottom = r3 + r1
    for (int i = 0; i < 3; ++i)
    {
        // Dropping y leaves the plane's direction on the ground, rescaled to length 1. Normal
        // (0.6, 0.8, 0) has ground length 0.6 and is stored as (1, 0); a normal pointing straight
        // up or down stores (0, 0).
        const float a = f.planes[i].normal.x, c = f.planes[i].normal.z;
        const double length = std::sqrt(double(a) * a + double(c) * c);
        f.groundLines[i][0] = length > 0.0 ? static_cast<float>(a / length) : 0.0f;
        f.groundLines[i][1] = length > 0.0 ? static_cast<float>(c / length) : 0.0f;
    }
    return f;
}

bool SphereInFrustum(const SFrustum& frustum, const MATH::SVector3<float>& centre, float radius)
{
    for (const MATH::SPlane3D& p : frustum.planes)
    {
        const float distance = p.normal.x * centre.x + p.normal.y * centre.y + p.normal.z * centre.z + p.distance;
        // A sphere that just touches from outside is out: distance -5 with radius 5 fails.
        if (distance <= -radius)
            return false;
    }
    return true;
}
}
