#include "physics/CollisionSurface.h"

#include <sstream>
#include <string>

namespace PHYSICS
{
CCollisionSurface::CCollisionSurface(std::istream& in) : CBaseObject("")
{
    // The block stands on one line; reading the corners from that line alone
    // keeps a malformed block from eating the blocks after it.
    ReadBlockOpening(in);
    std::string line;
    std::getline(in, line);
    std::istringstream corners(line);
    MATH::SVector3<float> c[4];
    bool ok = true;
    for (MATH::SVector3<float>& v : c)
        if (ok && !(corners >> v))
            ok = false;
    Build(c, ok);
}

CCollisionSurface::CCollisionSurface(const MATH::SVector3<float> corners[4]) : CBaseObject("")
{
    Build(corners, true);
}

CCollisionSurface::CCollisionSurface(const CCollisionSurface& other)
    : CBaseObject(other), mTriangles(new MATH::SCollisionSurface(*other.mTriangles)), mValid(other.mValid)
{
}

CCollisionSurface::~CCollisionSurface()
{
    delete mTriangles;
}

void CCollisionSurface::Build(const MATH::SVector3<float> corners[4], bool readOk)
{
    mTriangles = new MATH::SCollisionSurface{MATH::STriangle(corners[0], corners[1], corners[2]),
                                             MATH::STriangle(corners[0], corners[2], corners[3])};
    // A surface without a plane would push every body by a zero normal and
    // take its momentum away; it is left out of the collision pass instead.
    mValid = readOk && !mTriangles->first.IsDegenerate() && !mTriangles->second.IsDegenerate();
    if (!mValid)
    {
        sDebugOut << "PHYSICS: collision surface " << corners[0] << corners[1] << corners[2] << corners[3]
                  << (readOk ? " has collinear or repeated corners" : " has unreadable corners")
                  << "; it will not collide." << std::endl;
    }
}
}
