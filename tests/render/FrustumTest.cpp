#include "render/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GRAPHICS;
using MATH::SMatrix16;
using MATH::SVector3;

namespace
{
// The matrices gluPerspective and gluLookAt build, written out here.
SMatrix16 Perspective(float fovyDegrees, float aspect, float nearZ, float farZ)
{
    const float f = 1.0f / std::tan(fovyDegrees * 3.14159265f / 360.0f);
    SMatrix16 m;
    m.m[0] = f / aspect;
    m.m[5] = f;
    m.m[10] = (farZ + nearZ) / (nearZ - farZ);
    m.m[11] = -1.0f;
    m.m[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
    m.m[15] = 0.0f;
    return m;
}

SMatrix16 Translation(float x, float y, float z)
{
    SMatrix16 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}
} // namespace

TEST(Frustum, IdentityClipGivesTheUnitCube)
{
    const SFrustum f = FrustumFromClip(SMatrix16());
    // left x >= -1, right x <= 1, near z >= -1, far z <= 1, top y <= 1, bottom y >= -1
    const float expected[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1},
                                  {0, 0, -1, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(f.planes[i].normal.x, expected[i][0]);
        EXPECT_FLOAT_EQ(f.planes[i].normal.y, expected[i][1]);
        EXPECT_FLOAT_EQ(f.planes[i].normal.z, expected[i][2]);
        EXPECT_FLOAT_EQ(f.planes[i].distance, expected[i][3]);
    }
    EXPECT_FLOAT_EQ(f.groundLines[0][0], 1.0f);
    EXPECT_FLOAT_EQ(f.groundLines[2][1], 1.0f);

    // Touching a plane from outside is outside; a hair further in is inside;
    // a point on a plane is outside.
    EXPECT_FALSE(SphereInFrustum(f, SVector3<float>(2.0f, 0, 0), 1.0f));
    EXPECT_TRUE(SphereInFrustum(f, SVector3<float>(1.999f, 0, 0), 1.0f));
    EXPECT_FALSE(SphereInFrustum(f, SVector3<float>(1.0f, 0, 0), 0.0f));
    EXPECT_TRUE(SphereInFrustum(f, SVector3<float>(0.5f, 0, 0), 0.0f));
}

TEST(Frustum, PerspectivePlanesAreNormalisedAndPlaceSpheres)
{
    // The world's projection (54 degrees, 4:3, near 1, far 3500) with the
    // eye moved to z = 10 looking down -z.
    const SMatrix16 projection = Perspective(54.0f, 4.0f / 3.0f, 1.0f, 3500.0f);
    const SMatrix16 view = Translation(0, 0, -10);
    const SFrustum f = FrustumFromClip(projection * view);
    for (const auto& p : f.planes)
        EXPECT_NEAR(p.normal.Length(), 1.0f, 1e-5f);

    // Near plane: z = 10 - 1 = 9 in world space, facing -z.
    EXPECT_NEAR(f.planes[2].normal.z, -1.0f, 1e-5f);
    EXPECT_NEAR(f.planes[2].distance, 9.0f, 1e-3f);

    const struct
    {
        SVector3<float> centre;
        float radius;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, 0.0f, true},          // straight ahead
        {{0, 0, 9.5f}, 0.1f, false},      // between eye and near plane
        {{0, 0, 9.5f}, 1.0f, true},       // reaches through the near plane
        {{0, 0, 20}, 1.0f, false},        // behind the eye
        {{0, 0, -4000}, 10.0f, false},    // beyond the far plane
        {{0, 50, 0}, 1.0f, false},        // above the top: tan(27 deg) x 10 is about 5.1
        {{0, 5.0f, 0}, 0.0f, true},
        {{7.0f, 0, 0}, 0.0f, false},      // right of 4/3 x 5.1 = 6.8
        {{7.0f, 0, 0}, 1.0f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SphereInFrustum(f, c.centre, c.radius), c.inside)
            << c.centre << " r " << c.radius;
}

TEST(Frustum, DegenerateMatrixGivesNoNaN)
{
    SMatrix16 zero;
    for (float& v : zero.m)
        v = 0.0f;
    const SFrustum f = FrustumFromClip(zero);
    for (const auto& p : f.planes)
    {
        EXPECT_FALSE(std::isnan(p.normal.x));
        EXPECT_FALSE(std::isnan(p.distance));
    }
    for (const auto& g : f.groundLines)
        EXPECT_FALSE(std::isnan(g[0]) || std::isnan(g[1]));
}
