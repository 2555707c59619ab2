#include "core/HeightMapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CORE
{
namespace
{
// Grid coordinates beyond this are far outside any map; keeping them here
// makes the conversion to int defined.
constexpr double GridLimit = 1 << 30;

double SaneGrid(double v)
{
    // Needs its own test, since clamp would hand a NaN back; infinities are caught by the clamp.
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, -GridLimit, GridLimit);
}
}

MATH::SVector2<float> SHeightMapData::WorldToGrid(const MATH::SVector2<float>& p) const
{
    const double wx = double(mScale.x) * mSizeX;
    const double wz = double(mScale.z) * mSizeZ;
    // With a world width of 100 and 50 segments, x = 25 gives (-0.25 + 0.5) * 50 = 12.5. A zero
    // width yields NaN at x = 0, which becomes 0, and infinity elsewhere, which SaneGrid limits
    // later.
    double gx = (-double(p.x) / wx + 0.5) * mSegmentsX;
    double gz = (double(p.y) / wz + 0.5) * mSegmentsZ;
    if (std::isnan(gx))
        gx = 0.0;
    if (std::isnan(gz))
        gz = 0.0;
    return MATH::SVector2<float>(static_cast<float>(gx), static_cast<float>(gz));
}

SHeightMapData::SCell SHeightMapData::GetCell(const MATH::SVector2<float>& g)
{
    const double gx = SaneGrid(g.x);
    const double gz = SaneGrid(g.y);
    SCell c;
    c.x0 = static_cast<int>(std::floor(gx));
    c.x1 = static_cast<int>(std::ceil(gx));
    c.z0 = static_cast<int>(std::floor(gz));
    c.z1 = static_cast<int>(std::ceil(gz));
    // The weight of the lower corner: 2.25 lies between 2 and 3 and gives 0.75. On a whole number
    // both corners coincide and the weight is 0.
    c.wx = static_cast<float>(c.x1 - gx);
    c.oneMinusWx = 1.0f - c.wx;
    c.wz = static_cast<float>(c.z1 - gz);
    c.oneMinusWz = 1.0f - c.wz;
    return c;
}

float SHeightMapData::GetHeight(const MATH::SVector2<float>& g) const
{
    // A map without segments, or whose vertex array does not match them, has height 0; past this
    // test the clamped corners can be used as indices.
    if (mSegmentsX <= 0 || mSegmentsZ <= 0 || mVertices.size() != static_cast<std::size_t>(VertexCount()))
        return 0.0f;
    const double gx = std::clamp(SaneGrid(g.x), 0.0, double(mSegmentsX));
    const double gz = std::clamp(SaneGrid(g.y), 0.0, double(mSegmentsZ));
    const SCell c = GetCell(MATH::SVector2<float>(float(gx), float(gz)));
    // The float round trip cannot push a corner past the border, but stay safe.
    const int x0 = std::clamp(c.x0, 0, mSegmentsX), x1 = std::clamp(c.x1, 0, mSegmentsX);
    const int z0 = std::clamp(c.z0, 0, mSegmentsZ), z1 = std::clamp(c.z1, 0, mSegmentsZ);
    double h00 = mVertices[VertexIndex(x0, z0)].y;
    const double h01 = mVertices[VertexIndex(x0, z1)].y;
    const double h10 = mVertices[VertexIndex(x1, z0)].y;
    double h11 = mVertices[VertexIndex(x1, z1)].y;
    const double wx = c.wx, wz = c.wz;
    // The cell is split along its diagonal from (x1, z0) to (x0, z1), as
    // the mesh is drawn; the missing corner comes from the plane of the
    // triangle that holds the point.
    if (wx + wz >= 1.0)
        h11 = h10 + h01 - h00;
    else
        h00 = h10 + h01 - h11;
    // With both weights 0.75 and h00 = 1, h10 = 2, h01 = 3, the missing h11 becomes 4, and the
    // result is 0.75 * 1.5 + 0.25 * 2.5 = 1.75, which lies on the triangle's plane.
    const double h = wx * (wz * h00 + (1.0 - wz) * h01) + (1.0 - wx) * (wz * h10 + (1.0 - wz) * h11);
    return std::isfinite(h) ? static_cast<float>(h) : 0.0f;
}

MATH::SVector3<float> SHeightMapData::GridToWorld(const MATH::SVector2<float>& g) const
{
    const double wx = double(mScale.x) * mSizeX;
    const double wz = double(mScale.z) * mSizeZ;
    // Undoes WorldToGrid: 12.5 of 50 segments on a width of 100 gives 25 again. Outside the map x
    // and z go on past the border, while the height is that of the nearest edge.
    const double x = mSegmentsX > 0 ? -(double(g.x) / mSegmentsX - 0.5) * wx : 0.0;
    const double z = mSegmentsZ > 0 ? (double(g.y) / mSegmentsZ - 0.5) * wz : 0.0;
    return MATH::SVector3<float>(static_cast<float>(x), GetHeight(g), static_cast<float>(z));
}

namespace
{
// Entries kept in the change log; a frame of eight painting cars adds a few
// dozen.
constexpr std::size_t ChangeLogLength = 4096;

// Bitwise, so that a write of the same value is no change and one of a
// different NaN is.
template <class T>
bool Differs(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// Widens `last` to hold `r` when r lies in it or continues its stretch of
// the same rows; false (last unchanged) otherwise.
bool Widen(SHeightMapData::SVertexRange& last, const SHeightMapData::SVertexRange& r)
{
    if (r.i0 >= last.i0 && r.i1 <= last.i1 && r.k0 >= last.k0 && r.k1 <= last.k1)
        return true;
    if (r.i0 != last.i0 || r.i1 != last.i1 || r.k0 > last.k1 + 1 || r.k1 + 1 < last.k0)
        return false;
    last.k0 = std::min(last.k0, r.k0);
    last.k1 = std::max(last.k1, r.k1);
    return true;
}
}

bool SHeightMapData::HasVertex(int i, int k) const
{
    if (i < 0 || i > mSegmentsX || k < 0 || k > mSegmentsZ)
        return false;
    const std::size_t index = static_cast<std::size_t>(VertexIndex(i, k));
    return index < mVertices.size() && index < mColors.size();
}

float SHeightMapData::GetVertexHeight(int i, int k) const
{
    return HasVertex(i, k) ? mVertices[static_cast<std::size_t>(VertexIndex(i, k))].y : 0.0f;
}

void SHeightMapData::SetVertexHeight(int i, int k, float height)
{
    if (!HasVertex(i, k))
        return;
    float& y = mVertices[static_cast<std::size_t>(VertexIndex(i, k))].y;
    if (!Differs(y, height))
        return;
    y = height;
    MarkChanged(i, k, i, k);
}

MATH::SVector4<float> SHeightMapData::GetVertexColor(int i, int k) const
{
    return HasVertex(i, k) ? mColors[static_cast<std::size_t>(VertexIndex(i, k))] : MATH::SVector4<float>();
}

void SHeightMapData::SetVertexColor(int i, int k, const MATH::SVector4<float>& colour)
{
    if (!HasVertex(i, k))
        return;
    MATH::SVector4<float>& c = mColors[static_cast<std::size_t>(VertexIndex(i, k))];
    if (!Differs(c, colour))
        return;
    c = colour;
    MarkChanged(i, k, i, k);
}

void SHeightMapData::MarkChanged(int i0, int k0, int i1, int k1)
{
    i0 = std::max(i0, 0);
    k0 = std::max(k0, 0);
    i1 = std::min(i1, mSegmentsX);
    k1 = std::min(k1, mSegmentsZ);
    if (i0 > i1 || k0 > k1)
        return;
    const SVertexRange r{i0, k0, i1, k1};
    // The last entry is still open when no reader's cursor has passed it.
    const bool lastOpen = !mChanges.empty() && mChangeBase + mChanges.size() > mHandedOut;
    if (lastOpen && Widen(mChanges.back(), r))
        return;
    if (mChanges.size() >= ChangeLogLength)
    {
        const std::size_t dropped = ChangeLogLength / 2;
        mChanges.erase(mChanges.begin(), mChanges.begin() + static_cast<std::ptrdiff_t>(dropped));
        mChangeBase += dropped;
    }
    mChanges.push_back(r);
}

void SHeightMapData::MarkAllChanged()
{
    mChangeBase += mChanges.size() + 1;
    mChanges.clear();
}
}
