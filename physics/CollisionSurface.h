#pragma once
#include "core/BaseObject.h"
#include "core/math/MathTypes.h"

#include <istream>

namespace PHYSICS
{
// An invisible quadrilateral that stops bodies where the terrain alone does
// not (walls, barriers, ramps). Corners c0..c3 give t0 = (c0, c1, c2) and
// t1 = (c0, c2, c3); t0's plane is the one contacts use.
class CCollisionSurface : public CBaseObject
{
public:
    // Object-file block "CSU": four corners, each like (x,y,z).
    explicit CCollisionSurface(std::istream& in);
    CCollisionSurface(const MATH::SVector3<float> corners[4]);
    CCollisionSurface(const CCollisionSurface& other);
    ~CCollisionSurface() override;

    CBaseObject* Clone() override { return new CCollisionSurface(*this); }

    // False when the corners were unreadable, collinear or repeated: such a
    // surface never collides.
    bool IsValid() const { return mValid; }

    MATH::SCollisionSurface* mTriangles = nullptr;

private:
    void Build(const MATH::SVector3<float> corners[4], bool readOk);
    bool mValid = false;
};
}
