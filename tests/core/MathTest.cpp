/*
 * Checks the vector, matrix, triangle and contact functions, the line helpers and the random
 * draws, mostly on inputs that can be worked out by hand. Results that float arithmetic gives
 * exactly are compared exactly, others through ExpectNear or a tolerance. Tests of degenerate or
 * singular input fill the output beforehand, so that a refused call which still writes to it is
 * noticed. Random tests seed the generator first, which makes their draws repeatable.
 */
#include "core/math/MathTypes.h"
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace MATH;

namespace
{
// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(const SVector3f& got, const SVector3f& want, float tol = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}

TEST(MathVector, ZeroVectorIsLeftAloneAndHasNoAngle)
{
    SVector3f z;
    z.Normalize();
    EXPECT_EQ(z, SVector3f(0, 0, 0));
    EXPECT_EQ(Angle(z, SVector3f(1, 0, 0)), 0.0f);
    EXPECT_EQ(Angle(SVector3f(1, 0, 0), z), 0.0f);
    // Projection divides by the squared length of the second vector, so zero length needs its own
    // answer.
    EXPECT_EQ(Project(SVector3f(1, 2, 3), z), z);
}

TEST(MathVector, AngleClampsRoundingPastOne)
{
    // Nearly identical long vectors: the cosine may round just above 1.
    const SVector3f a(1e-3f, 12345.678f, 0.1f);
    EXPECT_FALSE(std::isnan(Angle(a, a)));
    EXPECT_NEAR(Angle(SVector3f(1, 0, 0), SVector3f(0, 3, 0)), float(M_PI / 2), 1e-6f);
    EXPECT_NEAR(Angle(SVector3f(1, 0, 0), SVector3f(-2, 0, 0)), float(M_PI), 1e-6f);
    // The argument is clamped to 1 first, and acos(1) is 0; plain acos(1.5) is NaN.
    EXPECT_EQ(SafeAcos(1.5), 0.0f);
}

TEST(MathVector, CrossAndProject)
{
    EXPECT_EQ(Cross(SVector3f(1, 0, 0), SVector3f(0, 1, 0)), SVector3f(0, 0, 1));
    EXPECT_EQ(Cross(SVector3f(0, 1, 0), SVector3f(1, 0, 0)), SVector3f(0, 0, -1));
    // The dot product is 8 and the squared length of (0,2,0) is 4, so the axis is taken twice:
    // (0,4,0). It needn't be a unit vector.
    ExpectNear(Project(SVector3f(3, 4, 5), SVector3f(0, 2, 0)), SVector3f(0, 4, 0));
}

TEST(MathVector, TextFormRoundTripsAndAcceptsAnyDelimiters)
{
    std::ostringstream os;
    os << SVector3f(1.5f, -2, 3) << SVector2f(4, 5) << SVector4f(6, 7, 8, 9);
    EXPECT_EQ(os.str(), "(1.5,-2,3)(4,5)(6,7,8,9)");

    struct Case { const char* text; bool ok; };
    // Any character may stand as a delimiter, but it can't be left out, so bare numbers fail.
    const Case cases[] = {{"(1,2,3)", true}, {"[1;2;3]", true}, {"  ( 1 , 2 , 3 )", true}, {"1 2 3", false}};
    for (const Case& c : cases)
    {
        std::istringstream is(c.text);
        SVector3f v;
        is >> v;
        EXPECT_EQ(bool(is) && v == SVector3f(1, 2, 3), c.ok) << c.text;
    }
}

TEST(MathMatrix, ColumnMajorLayout)
{
    SMatrix16 m;
    // Set takes rows, while the array stores column after column: m.m[1] is 5, the start of the
    // second row.
    m.Set({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    // Row r, column c is element 4c + r.
    const float want[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], want[i]) << i;

    // Adds the first and fourth columns: 1 + 4, 5 + 8, 9 + 12 and 13 + 16.
    const SVector4f v = m * SVector4f(1, 0, 0, 1);
    EXPECT_EQ(v, SVector4f(5, 13, 21, 29));
    // Directions ignore the translation column.
    EXPECT_EQ(m * SVector3f(0, 0, 1), SVector3f(3, 7, 11));

    SMatrix16 id;
    id.m[5] = 7;
    id.Init();
    EXPECT_EQ(id, SMatrix16());
    // At takes the row first, so this is row 3, column 0 of m.
    EXPECT_EQ(Transpose(m).At(0, 3), 13.0f);
}

TEST(MathMatrix, ProductOrderIsThisTimesOther)
{
    SMatrix16 t, s;
    t.Set({1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    s.Set({2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1});
    SMatrix16 ts = t;
    ts *= s; // scale first, then translate
    EXPECT_EQ(ts * SVector4f(1, 0, 0, 1), SVector4f(12, 0, 0, 1));
    // The right-hand matrix acts first: here (1 + 10) * 2 = 22, above 1 * 2 + 10 = 12.
    EXPECT_EQ((s * t) * SVector4f(1, 0, 0, 1), SVector4f(22, 0, 0, 1));
}

TEST(MathMatrix, InvertGivesTheThreeByThreeInverseWithUnitCorner)
{
    SMatrix16 m;
    // The translation and the bottom row are filled in to show that Invert leaves them out. The
    // product is therefore checked only in its upper three by three part.
    m.Set({2, 0, 0, 5}, {0, 4, 1, 6}, {0, 0, 0.5f, 7}, {1, 2, 3, 9});
    SMatrix16 inv;
    ASSERT_TRUE(Invert(m, inv));
    EXPECT_EQ(inv.At(3, 3), 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(inv.At(i, 3), 0.0f);
        EXPECT_EQ(inv.At(3, i), 0.0f);
    }
    const SMatrix16 p = m * inv;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.At(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;

    // A rotation's inverse is its transpose.
    const SMatrix16 rot = ModelMatrix({0, 0, 0}, {1, 1, 1}, {0.3f, -1.1f, 2.0f});
    ASSERT_TRUE(Invert(rot, inv));
    const SMatrix16 tr = Transpose(rot);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inv.m[i], tr.m[i], 1e-6f) << i;
}

TEST(MathMatrix, InvertOfSingularLeavesOutputAlone)
{
    SMatrix16 m;
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 + 3 * 0 = 0 without
    // rounding.
    m.Set({1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    EXPECT_EQ(Determinant3x3(m), 0.0);
    SMatrix16 out;
    out.m[7] = 42;
    const SMatrix16 before = out;
    EXPECT_FALSE(Invert(m, out));
    EXPECT_EQ(out, before);
}

TEST(MathMatrix, ModelMatrixTranslatesScalesThenRotates)
{
    // Rotate 90 degrees about z, scale by 2, then move to (10, 0, 0).
    const SMatrix16 m = ModelMatrix({10, 0, 0}, {2, 2, 2}, {0, 0, float(M_PI / 2)});
    // (1,0,0) turns to (0,1,0), grows to (0,2,0) and moves to (10,2,0).
    const SVector4f p = m * SVector4f(1, 0, 0, 1);
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
}

TEST(MathTriangle, NormalPlaneAndTop)
{
    // The edges from the first corner are (0,0,1) and (1,2,0), and their cross product is
    // (-2,1,0). Swapping two corners would flip the normal.
    const STriangle t({0, 1, 0}, {0, 1, 1}, {1, 3, 0});
    ExpectNear(t.normal, SVector3f(-2, 1, 0).Normalized());
    EXPECT_NEAR(t.planeDistance, Dot(t.normal, SVector3f(0, 1, 0)), 1e-6f);
    EXPECT_EQ(t.top, 3.0f);

    const STriangle flat({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_TRUE(flat.IsDegenerate());
    EXPECT_EQ(flat.normal, SVector3f(0, 0, 0));
}

TEST(MathContact, SphereAgainstTriangleTable)
{
    // A large triangle in the plane y = 0, facing up.
    const STriangle big({-10, 0, -10}, {-10, 0, 10}, {10, 0, -10});
    ASSERT_NEAR(big.normal.y, 1.0f, 1e-6f);
    const STriangle small({0, 0, 0}, {0, 0, 1}, {1, 0, 0});

    struct Case
    {
        const char* what;
        const STriangle* tri;
        SSphere sphere;
        bool hit;
        SVector3f point;
    };
    // The contact point is the centre moved against the normal by the unsigned distance: 0.5 - 0.5
    // = 0 from above, but -0.5 - 0.5 = -1 from below. In the edge case half the chord is sqrt(0.25
    // - 0.09) = 0.4, giving crossings at x = 0.1 and 0.9; the edge runs from (1,0,0) to the
    // origin, so it enters at 0.9.
    const Case cases[] = {
        {"straight above the middle", &big, {{-2, 0.5f, -2}, 1}, true, {-2, 0, -2}},
        {"below the plane, same distance", &big, {{-2, -0.5f, -2}, 1}, true, {-2, -1, -2}},
        {"too high", &big, {{-2, 1.5f, -2}, 1}, false, {}},
        {"touching only a corner", &small, {{-0.5f, 0.3f, -0.5f}, 0.8f}, true, {0, 0, 0}},
        // An edge reports where the edge, walked from its first corner, enters the sphere.
        {"touching only an edge", &small, {{0.5f, 0, -0.3f}, 0.5f}, true, {0.9f, 0, 0}},
        {"beside the triangle, in its plane", &small, {{3, 0, 3}, 1}, false, {}},
    };
    for (const Case& c : cases)
    {
        SVector3f p(99, 99, 99);
        EXPECT_EQ(SphereTriangleContact(c.sphere, *c.tri, &p), c.hit) << c.what;
        if (c.hit)
            ExpectNear(p, c.point, 1e-5f);
        // The output point is optional, and leaving it out must not change the answer.
        EXPECT_EQ(SphereTriangleContact(c.sphere, *c.tri), c.hit) << c.what;
    }
}

TEST(MathContact, DegenerateShapesGiveNoContactAndNoNaN)
{
    // Collinear and repeated corners: zero normal. A sphere around them
    // would otherwise pass the plane test with NaN arithmetic.
    const STriangle line({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    const STriangle point({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    for (const STriangle* t : {&line, &point})
    {
        SVector3f p(7, 7, 7);
        EXPECT_FALSE(SphereTriangleContact({{1, 0.1f, 0}, 2}, *t, &p));
        EXPECT_EQ(p, SVector3f(7, 7, 7));
    }

    SVector3f p(7, 7, 7);
    // Start and end coincide, so there is no direction to follow, and even a point at the sphere's
    // centre gives no contact.
    EXPECT_FALSE(SegmentSphereContact({1, 0, 0}, {1, 0, 0}, {{1, 0, 0}, 1}, &p));
    EXPECT_EQ(p, SVector3f(7, 7, 7));

    SCollisionSurface s{line, point};
    EXPECT_FALSE(SphereSurfaceContact({{1, 0, 0}, 5}, s, &p));
}

TEST(MathContact, SegmentAgainstSphere)
{
    const SSphere s{{5, 0, 0}, 1};
    SVector3f p;
    ASSERT_TRUE(SegmentSphereContact({0, 0, 0}, {10, 0, 0}, s, &p));
    ExpectNear(p, SVector3f(4, 0, 0)); // the nearer crossing
    EXPECT_FALSE(SegmentSphereContact({0, 0, 0}, {3, 0, 0}, s));   // stops short
    EXPECT_FALSE(SegmentSphereContact({10, 0, 0}, {20, 0, 0}, s)); // points away
    EXPECT_FALSE(SegmentSphereContact({0, 2, 0}, {10, 2, 0}, s));  // passes by
    EXPECT_TRUE(SpheresOverlap({{0, 0, 0}, 1}, {{2, 0, 0}, 1}));  // touching counts
    EXPECT_FALSE(SpheresOverlap({{0, 0, 0}, 1}, {{2.01f, 0, 0}, 1}));
}

TEST(MathContact, CollisionSurfaceUsesTheFirstPlaneAsGate)
{
    // A wall in the plane x = 0, split into two triangles.
    SCollisionSurface wall{STriangle({0, 0, 0}, {0, 2, 0}, {0, 0, 2}), STriangle({0, 2, 0}, {0, 2, 2}, {0, 0, 2})};
    SVector3f p;
    // The centre lies over the second triangle, as y + z = 3 while the first reaches only 2. The
    // first one's plane must let the sphere through for the second to be tried.
    EXPECT_TRUE(SphereSurfaceContact({{0.5f, 1.5f, 1.5f}, 0.6f}, wall, &p));
    ExpectNear(p, SVector3f(0, 1.5f, 1.5f));
    EXPECT_FALSE(SphereSurfaceContact({{1.0f, 1, 1}, 1}, wall)); // exactly a radius away
}

TEST(MathLines, UnreferencedHelpers)
{
    EXPECT_TRUE(UnitVectorsParallel({1, 0, 0}, {-1, 0, 0}));
    EXPECT_TRUE(UnitVectorsPerpendicular({1, 0, 0}, {0, 0, 1}));
    // Lines are a point and a direction without ends: these meet at (3,0,0), while the next pair
    // passes one unit apart in z.
    EXPECT_TRUE(LinesMeet({{0, 0, 0}, {1, 0, 0}}, {{3, -1, 0}, {0, 1, 0}}));
    EXPECT_FALSE(LinesMeet({{0, 0, 0}, {1, 0, 0}}, {{3, -1, 1}, {0, 1, 0}}));

    SVector2f x;
    EXPECT_TRUE(LinesCross({{0, 0}, {1, 1}}, {{0, 2}, {1, -1}}, &x));
    EXPECT_NEAR(x.x, 1, 1e-6f);
    EXPECT_NEAR(x.y, 1, 1e-6f);
    EXPECT_FALSE(LinesCross({{0, 0}, {1, 1}}, {{0, 2}, {2, 2}}));

    // The direction has length 2, so the cross product's length of 6 must be divided by it to give
    // 3.
    EXPECT_NEAR(PointLineDistance(SVector3f(1, 3, 0), SLine3D{{0, 0, 0}, {2, 0, 0}}), 3, 1e-6f);
    EXPECT_NEAR(PointLineDistance(SVector2f(1, 3), SLine2D{{0, 0}, {2, 0}}), 3, 1e-6f);

    SVector3f hit;
    const SPlane3D floor{{0, 1, 0}, -2}; // y - 2 = 0
    EXPECT_TRUE(PlaneLineIntersection(floor, {{1, 5, 1}, {0, 1, 0}}, &hit));
    ExpectNear(hit, SVector3f(1, 2, 1));
    // The line meets the floor three units behind its start, which counts for a line but not for a
    // ray.
    EXPECT_FALSE(PlaneRayIntersection(floor, {{1, 5, 1}, {0, 1, 0}}));
    EXPECT_FALSE(PlaneLineIntersection(floor, {{1, 5, 1}, {1, 0, 0}}));
    // The plane's number here is its distance along the normal, so y = 2 is written as 2, whereas
    // floor above uses -2.
    EXPECT_TRUE(SphereTouchesPlane({{0, 2.5f, 0}, 1}, {{0, 1, 0}, 2}, &hit));
    ExpectNear(hit, SVector3f(0, 2, 0));
}

TEST(MathRandom, DrawsFromTheFifteenBitGenerator)
{
    // Seed 1 yields 41, 18467, 6334 from the generator.
    PLATFORM::Srand(1);
    EXPECT_EQ(RandomUnit(), 41.0f / 32768.0f);
    // The draw is reduced by the count of values, 100, which gives 67. The three calls must keep
    // their order, as each uses up one draw.
    EXPECT_EQ(RandomInt(0, 99), 18467 % 100);
    EXPECT_EQ(RandomSigned(), (6334.0f / 32768.0f - 0.5f) * 2.0f);

    PLATFORM::Srand(12345);
    for (int i = 0; i < 20000; ++i)
    {
        const float u = RandomUnit();
        // The largest draw is 32767, and 32767 / 32768 is still below 1.
        ASSERT_TRUE(u >= 0.0f && u < 1.0f);
        const float s = RandomSigned();
        ASSERT_TRUE(s >= -1.0f && s < 1.0f);
        const int r = RandomInt(-3, 4);
        ASSERT_TRUE(r >= -3 && r <= 4);
    }
}

TEST(MathRandom, IntEdgeRanges)
{
    PLATFORM::Srand(7);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(RandomInt(3, 3), 3);
        // A range given upside down returns its first argument.
        ASSERT_EQ(RandomInt(5, 2), 5);
        // This range holds 2^32 values, a count that doesn't fit in an int.
        const int wide = RandomInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        (void)wide; // no overflow (UBSan watches)
    }
}
