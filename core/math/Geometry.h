#pragma once
#include "core/math/Vector.h"

namespace MATH
{
// Single-precision machine epsilon (2^-23), the tolerance of the tests below.
constexpr float Epsilon = 1.1920929e-07f;

struct SSphere
{
    SVector3<float> centre;
    float radius = 0.0f;
};

// The plane normal . p = distance (the line and ray tests take it as
// normal . p + distance = 0, as their callers write their planes).
struct SPlane3D
{
    SVector3<float> normal;
    float distance = 0.0f;
};

struct SLine2D
{
    SVector2<float> point;
    SVector2<float> direction;
};

struct SLine3D
{
    SVector3<float> point;
    SVector3<float> direction;
};

struct SRay3D
{
    SVector3<float> point;
    SVector3<float> direction;
};

struct SLineSegment3D
{
    SVector3<float> start;
    SVector3<float> end;
};

struct STriangle
{
    SVector3<float> a, b, c;
    // Unit normal of (b - a) x (c - a); (0,0,0) for a degenerate triangle.
    SVector3<float> normal;
    // normal . a, so the plane is normal . p = planeDistance.
    float planeDistance = 0.0f;
    // Largest y of the three vertices.
    float top = 0.0f;

    STriangle() = default;
    STriangle(const SVector3<float>& A, const SVector3<float>& B, const SVector3<float>& C);
    bool IsDegenerate() const { return normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f; }
};

struct SCollisionSurface
{
    STriangle first;
    STriangle second;
};

bool SpheresOverlap(const SSphere& a, const SSphere& b);

// Sphere against one triangle; the optional point receives the contact point.
// A degenerate triangle never touches anything.
bool SphereTriangleContact(const SSphere& s, const STriangle& t, SVector3<float>* point = nullptr);

// Segment p0..p1 against a sphere, with the first point where it enters.
// A segment of zero length never hits.
bool SegmentSphereContact(const SVector3<float>& p0, const SVector3<float>& p1, const SSphere& s,
                          SVector3<float>* point = nullptr);

// Sphere against both triangles of a collision surface.
bool SphereSurfaceContact(const SSphere& s, const SCollisionSurface& surface, SVector3<float>* point = nullptr);

bool SphereTouchesPlane(const SSphere& s, const SPlane3D& p, SVector3<float>* nearest = nullptr);

bool UnitVectorsParallel(const SVector3<float>& a, const SVector3<float>& b);
bool UnitVectorsPerpendicular(const SVector3<float>& a, const SVector3<float>& b);
bool LinesParallel(const SLine3D& a, const SLine3D& b);
bool LinesPerpendicular(const SLine3D& a, const SLine3D& b);
float LinesAngle(const SLine3D& a, const SLine3D& b);
bool LinesMeet(const SLine3D& a, const SLine3D& b);
bool LinesCross(const SLine2D& a, const SLine2D& b, SVector2<float>* point = nullptr);
float PointLineDistance(const SVector3<float>& p, const SLine3D& line);
float PointLineDistance(const SVector2<float>& p, const SLine2D& line);
bool PlaneLineIntersection(const SPlane3D& plane, const SLine3D& line, SVector3<float>* point = nullptr);
bool PlaneRayIntersection(const SPlane3D& plane, const SRay3D& ray, SVector3<float>* point = nullptr);
bool PlanesParallel(const SPlane3D& a, const SPlane3D& b);
float PlanesAngle(const SPlane3D& a, const SPlane3D& b);
}
