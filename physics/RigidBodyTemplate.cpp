/*
 * Reads body shapes from a text stream and derives mass, centre, bounding sphere and inertia from
 * each. ReadTemplateFile checks the first line and calls LoadTemplate for each block, which
 * collects the points and builds the template only when the whole block has been read, so a failed
 * block leaves nothing half-built. The templates are made with new and handed to the caller, who
 * then owns them.
 */
#include "physics/RigidBodyTemplate.h"

#include "platform/base/LineReader.h"

#include <algorithm>
#include <cmath>

namespace PHYSICS
{
CRigidBodyTemplate::CRigidBodyTemplate(const std::string& name, const std::vector<SMassPoint>& points,
                                       float friction)
    : CBaseObject(name), mFriction(friction)
{
    mSpheres.reserve(points.size());
    for (const SMassPoint& p : points)
    {
        MATH::SSphere s;
        s.centre = MATH::SVector3<float>(p.x, p.y, p.z);
        s.radius = p.radius;
        mSpheres.push_back(s);
    }
    // Centring needs mInverseMass, the bounding sphere needs the centred spheres, and the inertia
    // falls back on the bounding radius, so this order must stay.
    ComputeMass(points);
    CentreOnMass(points);
    ComputeBoundingSphere();
    ComputeInertia(points);
}

void CRigidBodyTemplate::ComputeMass(const std::vector<SMassPoint>& points)
{
    double mass = 0.0;
    for (const SMassPoint& p : points)
        mass += p.mass;
    mMass = static_cast<float>(mass);
    // A total of 0 gets an inverse of 0 instead of a division by zero; the impulse code takes that
    // as immovable.
    mInverseMass = mMass != 0.0f ? static_cast<float>(1.0 / mMass) : 0.0f;
}

void CRigidBodyTemplate::CentreOnMass(const std::vector<SMassPoint>& points)
{
    double cx = 0, cy = 0, cz = 0;
    for (const SMassPoint& p : points)
    {
        cx += double(p.mass) * p.x;
        cy += double(p.mass) * p.y;
        cz += double(p.mass) * p.z;
    }
    // Mass 1 at x = 0 and mass 3 at x = 4 give 12 * 0.25 = 3, so the spheres move to -3 and 1.
    // With a mass of 0 the centre is 0 and the spheres stay as written.
    const MATH::SVector3<float> centre(float(cx * mInverseMass), float(cy * mInverseMass), float(cz * mInverseMass));
    for (MATH::SSphere& s : mSpheres)
        s.centre -= centre;
}

void CRigidBodyTemplate::ComputeBoundingSphere()
{
    if (mSpheres.empty())
        return;
    // The first sphere's radius is not counted here but comes in on the first pass of the loop.
    MATH::SVector3<float> lo = mSpheres[0].centre, hi = lo;
    for (const MATH::SSphere& s : mSpheres)
    {
        lo.x = std::min(lo.x, s.centre.x - s.radius);
        lo.y = std::min(lo.y, s.centre.y - s.radius);
        lo.z = std::min(lo.z, s.centre.z - s.radius);
        hi.x = std::max(hi.x, s.centre.x + s.radius);
        hi.y = std::max(hi.y, s.centre.y + s.radius);
        hi.z = std::max(hi.z, s.centre.z + s.radius);
    }
    mBoundingSphere.centre = MATH::SVector3<float>(float((double(lo.x) + hi.x) * 0.5),
                                                   float((double(lo.y) + hi.y) * 0.5),
                                                   float((double(lo.z) + hi.z) * 0.5));
    // The radius is the furthest reach from the box centre: spheres of radius 1 at x = -3 and 1
    // span -4 to 2, so the centre is -1 and the radius 2 + 1 = 3.
    double r = 0.0;
    for (const MATH::SSphere& s : mSpheres)
        r = std::max(r, std::sqrt((s.centre - mBoundingSphere.centre).LengthSquaredD()) + s.radius);
    mBoundingSphere.radius = static_cast<float>(r);
}

void CRigidBodyTemplate::ComputeInertia(const std::vector<SMassPoint>& points)
{
    // Taken about the file's origin, from the points as written.
    double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The sums start from 1 on the diagonal, so even a single point at the origin, which adds
    // nothing, leaves a matrix that can be inverted. Mass 2 at (0, 3, 0) gives 19, 1 and 19.
    for (const SMassPoint& p : points)
    {
        const double x = p.x, y = p.y, z = p.z, m = p.mass;
        I[0][0] += m * (y * y + z * z);
        I[1][1] += m * (x * x + z * z);
        I[2][2] += m * (x * x + y * y);
        I[0][1] -= m * x * y;
        I[1][0] -= m * x * y;
        I[0][2] -= m * x * z;
        I[2][0] -= m * x * z;
        I[1][2] -= m * y * z;
        I[2][1] -= m * y * z;
    }
    mBodyInertia.Init();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mBodyInertia.At(r, c) = static_cast<float>(I[r][c]);
    if (!MATH::Invert(mBodyInertia, mInverseBodyInertia))
    {
        // The tensor of a solid sphere with the bounding radius: mass 10 and radius 2 give 0.4 *
        // 10 * 4 = 16. If the mass or the radius is 0 so is k, and this matrix cannot be inverted
        // either.
        const float k = static_cast<float>(0.4 * mMass * double(mBoundingSphere.radius) * mBoundingSphere.radius);
        mBodyInertia.Init();
        mBodyInertia.At(0, 0) = mBodyInertia.At(1, 1) = mBodyInertia.At(2, 2) = k;
        if (!MATH::Invert(mBodyInertia, mInverseBodyInertia))
            mInverseBodyInertia.Init();
    }
}

namespace
{
// Skipping white space first matters after a number: >> leaves the line's end in the stream, which
// would otherwise be read as an empty line. Blank lines and indents are passed over too.
bool NextLine(std::istream& in, std::string& line)
{
    in >> std::ws;
    return PLATFORM::ReadLine(in, line) && !(line.empty() && in.eof());
}

bool Expect(std::istream& in, const char* word)
{
    // Words end at white space, so "MASS:5" without a gap does not match.
    std::string w;
    return static_cast<bool>(in >> w) && w == word;
}

bool Number(std::istream& in, float& value)
{
    // NaN has to be refused here because it would pass LoadTemplate's test for negative values.
    return static_cast<bool>(in >> value) && std::isfinite(value);
}

CRigidBodyTemplate* Fail(const std::string& name, const std::string& why)
{
    CBaseObject::sDebugOut << "PHYSICS: template \"" << name << "\": " << why << std::endl;
    return nullptr;
}

// NAME: "text" -> text; anything after the closing quote stays in the name.
bool ParseName(const std::string& line, std::string& name)
{
    const std::string key = "NAME:";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return false;
    std::string rest = line.substr(at + key.size());
    rest.erase(0, rest.find_first_not_of(" \t"));
    const std::size_t open = rest.find('"');
    if (open == std::string::npos)
        return false;
    rest = rest.substr(open + 1);
    const std::size_t close = rest.find('"');
    if (close == std::string::npos)
        return false;
    // Only the quote goes, so NAME: "Ball"2 gives Ball2.
    rest.erase(close, 1);
    name = rest;
    return true;
}
}

CRigidBodyTemplate* LoadTemplate(std::istream& in)
{
    std::string line, name;
    if (!NextLine(in, line) || !ParseName(line, name))
        return Fail(line, "no NAME: \"...\" line");

    float friction = 0.0f;
    if (!Expect(in, "FRICTION:") || !Number(in, friction))
        return Fail(name, "FRICTION: missing or unreadable");

    std::vector<SMassPoint> points;
    bool haveLine = NextLine(in, line);
    while (haveLine && line == "[POINT]")
    {
        SMassPoint p;
        char c;
        // The reads into c take any character that is not white space, so (1, 2, 3) and [1; 2; 3]
        // both work.
        if (!Expect(in, "POSITION:") || !(in >> c) || !Number(in, p.x) || !(in >> c) || !Number(in, p.y) ||
            !(in >> c) || !Number(in, p.z) || !(in >> c))
            return Fail(name, "POSITION: missing or unreadable");
        if (!Expect(in, "RADIUS:") || !Number(in, p.radius))
            return Fail(name, "RADIUS: missing or unreadable");
        if (!Expect(in, "MASS:") || !Number(in, p.mass))
            return Fail(name, "MASS: missing or unreadable");
        if (p.radius < 0.0f || p.mass < 0.0f)
            return Fail(name, "negative radius or mass");
        if (!NextLine(in, line) || line != "[END_POINT]")
            return Fail(name, "[END_POINT] missing");
        points.push_back(p);
        haveLine = NextLine(in, line);
    }
    // The loop stops at the first line that is not [POINT]. A block without points is accepted and
    // yields a mass of 0.
    if (!haveLine || line != "[END_RIGID_BODY_TEMPLATE]")
        return Fail(name, "[END_RIGID_BODY_TEMPLATE] missing");
    return new CRigidBodyTemplate(name, points, friction);
}

std::vector<CRigidBodyTemplate*> ReadTemplateFile(std::istream& in)
{
    std::vector<CRigidBodyTemplate*> out;
    std::string line;
    if (!in.good() || !NextLine(in, line) || line != "[PHYSICS_ENGINE_TEMPLATES]")
        return out;
    while (NextLine(in, line) && line == "[RIGID_BODY_TEMPLATE]")
    {
        CRigidBodyTemplate* t = LoadTemplate(in);
        // The stream now stands somewhere inside the failed block, and no search is made for the
        // next one.
        if (!t)
            break;
        out.push_back(t);
    }
    return out;
}
}
