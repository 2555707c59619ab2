/*
 * Answers contact, angle, distance and intersection questions about spheres, triangles, lines and
 * planes. Sphere tests build on each other: a collision surface tries its two triangles, and a
 * triangle tries its plane, vertices, interior and then its edges as segments. The plane
 * intersections share one helper that solves for the parameter along a line. Intermediate values
 * are mostly kept in double, and results go to optional output pointers that are written only on
 * success.
 */
#include "core/math/Geometry.h"

#include <cmath>

namespace MATH
{
// The vertex order sets the side the normal points to: (0, 2, 0), (0, 2, 1), (1, 2, 0) give normal
// (0, 1, 0), planeDistance 2 and top 2. A zero or non-finite length leaves the normal at zero,
// which IsDegenerate reports.
STriangle::STriangle(const SVector3<float>& A, const SVector3<float>& B, const SVector3<float>& C)
    : a(A), b(B), c(C)
{
    // Formed in double so that thin triangles keep a usable normal.
    const double ux = double(B.x) - A.x, uy = double(B.y) - A.y, uz = double(B.z) - A.z;
    const double vx = double(C.x) - A.x, vy = double(C.y) - A.y, vz = double(C.z) - A.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0.0 && std::isfinite(len))
    {
        normal = SVector3<float>(float(nx / len), float(ny / len), float(nz / len));
        if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
            normal = SVector3<float>();
    }
    planeDistance = Dot(normal, A);
    top = std::fmax(A.y, std::fmax(B.y, C.y));
}

// Squared values avoid a square root, and touching counts: radii 1 and 2 with centres 3 apart
// compare 9 >= 9.
bool SpheresOverlap(const SSphere& a, const SSphere& b)
{
    const double r = double(a.radius) + b.radius;
    return r * r >= (a.centre - b.centre).LengthSquaredD();
}

// Solves a*t*t + b*t + c = 0 for the smaller root, the entry point. From (0, 0, 0) to (10, 0, 0)
// with a sphere of radius 1 at (5, 0, 0), a = 100, b = -100, c = 24 and disc = 400, so t = 0.4 and
// the point is (4, 0, 0). A segment that starts well inside the sphere has a negative entry root
// and is not reported.
bool SegmentSphereContact(const SVector3<float>& p0, const SVector3<float>& p1, const SSphere& s,
                          SVector3<float>* point)
{
    const SVector3<float> d = p1 - p0;
    const SVector3<float> e = s.centre - p0;
    const double de = DotD(d, e);
    if (de < 0.0)
        return false;
    const double a = d.LengthSquaredD();
    if (!(a > 0.0))
        return false;
    const double b = -2.0 * de;
    const double c = e.LengthSquaredD() - double(s.radius) * s.radius;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return false;
    const double t = (-b - std::sqrt(disc)) / (2.0 * a);
    if (!(t >= -double(Epsilon) && t <= 1.0 + double(Epsilon)))
        return false;
    if (point)
        *point = SVector3<float>(float(p0.x + t * d.x), float(p0.y + t * d.y), float(p0.z + t * d.z));
    return true;
}

bool SphereTriangleContact(const SSphere& s, const STriangle& t, SVector3<float>* point)
{
    if (t.IsDegenerate())
        return false;
    // The negated comparison also rejects a NaN distance.
    const double dist = std::fabs(DotD(t.normal, s.centre) - t.planeDistance);
    if (!(dist <= s.radius))
        return false;

    // Vertices must be tested before the edges, because the segment test does not report a segment
    // that starts inside the sphere. The first vertex within reach is returned, not necessarily
    // the nearest.
    const double r2 = double(s.radius) * s.radius;
    const SVector3<float>* verts[3] = {&t.a, &t.b, &t.c};
    for (const SVector3<float>* v : verts)
        if ((s.centre - *v).LengthSquaredD() <= r2)
        {
            if (point)
                *point = *v;
            return true;
        }

    const SVector3<float> q(float(s.centre.x - dist * t.normal.x), float(s.centre.y - dist * t.normal.y),
                            float(s.centre.z - dist * t.normal.z));
    const SVector3<float> P = Cross(t.b - t.a, q - t.a);
    const SVector3<float> Q = Cross(t.c - t.b, q - t.b);
    const SVector3<float> R = Cross(t.a - t.c, q - t.c);
    if (DotD(P, Q) >= 0.0 && DotD(R, Q) >= 0.0)
    {
        if (point)
            *point = q;
        return true;
    }

    return SegmentSphereContact(t.a, t.b, s, point) || SegmentSphereContact(t.b, t.c, s, point) ||
           SegmentSphereContact(t.c, t.a, s, point);
}

// The quick rejection measures only the first triangle's plane, so it relies on both triangles
// lying in one plane. The second triangle is tried first and supplies the point when both touch.
bool SphereSurfaceContact(const SSphere& s, const SCollisionSurface& surface, SVector3<float>* point)
{
    const double dist = std::fabs(DotD(surface.first.normal, s.centre) - surface.first.planeDistance);
    if (!(dist < s.radius))
        return false;
    return SphereTriangleContact(s, surface.second, point) || SphereTriangleContact(s, surface.first, point);
}

// The normal must have unit length. Keeping the sign lets nearest land on the plane from either
// side: normal (0, 1, 0), distance 2 and centre height 1.5 give -0.5, and the point is at height
// 2.
bool SphereTouchesPlane(const SSphere& s, const SPlane3D& p, SVector3<float>* nearest)
{
    const double signedDist = DotD(p.normal, s.centre) - p.distance;
    if (!(std::fabs(signedDist) <= s.radius))
        return false;
    if (nearest)
        *nearest = SVector3<float>(float(s.centre.x - signedDist * p.normal.x),
                                   float(s.centre.y - signedDist * p.normal.y),
                                   float(s.centre.z - signedDist * p.normal.z));
    return true;
}

// Opposite directions count as parallel. The cosine is flat near 1, so the tolerance here allows
// about 0.0005 radians, far more than the same Epsilon allows in the perpendicular test.
bool UnitVectorsParallel(const SVector3<float>& a, const SVector3<float>& b)
{
    const double d = std::fabs(DotD(a, b));
    return d > 1.0 - Epsilon && d < 1.0 + Epsilon;
}

bool UnitVectorsPerpendicular(const SVector3<float>& a, const SVector3<float>& b)
{
    return std::fabs(DotD(a, b)) < Epsilon;
}

bool LinesParallel(const SLine3D& a, const SLine3D& b)
{
    return UnitVectorsParallel(a.direction.Normalized(), b.direction.Normalized());
}

bool LinesPerpendicular(const SLine3D& a, const SLine3D& b)
{
    return UnitVectorsPerpendicular(a.direction.Normalized(), b.direction.Normalized());
}

float LinesAngle(const SLine3D& a, const SLine3D& b)
{
    return Angle(a.direction, b.direction);
}

// The scalar triple product vanishes when both lines lie in one plane, which parallel lines do
// too.
bool LinesMeet(const SLine3D& a, const SLine3D& b)
{
    return std::fabs(DotD(b.point - a.point, Cross(a.direction, b.direction))) < Epsilon;
}

// For (0, 0) along (1, 0) and (3, -1) along (0, 1), cross = 1 and t = 3, so the point is (3, 0).
bool LinesCross(const SLine2D& a, const SLine2D& b, SVector2<float>* point)
{
    const double cross = double(a.direction.x) * b.direction.y - double(a.direction.y) * b.direction.x;
    if (cross == 0.0)
        return false;
    const double wx = double(b.point.x) - a.point.x, wy = double(b.point.y) - a.point.y;
    const double t = (wx * b.direction.y - wy * b.direction.x) / cross;
    if (point)
        *point = SVector2<float>(float(a.point.x + t * a.direction.x), float(a.point.y + t * a.direction.y));
    return true;
}

float PointLineDistance(const SVector3<float>& p, const SLine3D& line)
{
    const SVector3<float> w = p - line.point;
    return (w - Project(w, line.direction)).Length();
}

// Projects onto the unit normal of the line: direction (3, 4) and offset (5, 0) give -4, so the
// distance is 4.
float PointLineDistance(const SVector2<float>& p, const SLine2D& line)
{
    SVector2<float> n(-line.direction.y, line.direction.x);
    n.Normalize();
    return std::fabs(Dot(p - line.point, n));
}

namespace
{
// Solves normal . (p + t * d) + distance = 0, with t in multiples of d. Normal (0, 1, 0), distance
// -2, p at the origin and d = (0, 4, 0) give t = 0.5. A line parallel to the plane gives false,
// even when it lies in it.
bool PlaneParameter(const SPlane3D& plane, const SVector3<float>& p, const SVector3<float>& d, double& t)
{
    const double nd = DotD(plane.normal, d);
    if (nd == 0.0)
        return false;
    t = -(DotD(plane.normal, p) + plane.distance) / nd;
    return std::isfinite(t);
}

SVector3<float> Along(const SVector3<float>& p, const SVector3<float>& d, double t)
{
    return SVector3<float>(float(p.x + t * d.x), float(p.y + t * d.y), float(p.z + t * d.z));
}
}

bool PlaneLineIntersection(const SPlane3D& plane, const SLine3D& line, SVector3<float>* point)
{
    double t;
    if (!PlaneParameter(plane, line.point, line.direction, t))
        return false;
    if (point)
        *point = Along(line.point, line.direction, t);
    return true;
}

bool PlaneRayIntersection(const SPlane3D& plane, const SRay3D& ray, SVector3<float>* point)
{
    double t;
    // The helper must come first, since t is unset when it fails early. A ray starting on the
    // plane has t = 0 and hits.
    if (!PlaneParameter(plane, ray.point, ray.direction, t) || t < 0.0)
        return false;
    if (point)
        *point = Along(ray.point, ray.direction, t);
    return true;
}

bool PlanesParallel(const SPlane3D& a, const SPlane3D& b)
{
    return UnitVectorsParallel(a.normal.Normalized(), b.normal.Normalized());
}

float PlanesAngle(const SPlane3D& a, const SPlane3D& b)
{
    return Angle(a.normal, b.normal);
}
}
