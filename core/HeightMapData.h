#pragma once
#include "core/math/MathTypes.h"

#include <vector>

namespace CORE
{
// The terrain's data without its drawing: sizes, segments, scale, the cell
// heights and the built vertices (positions and colours), with the grid
// queries. Physics, the race rules and the AI read the terrain through this;
// the drawn height map holds it and builds the vertices.
//
// Grid space: gx grows towards local -x, gz towards local +z; vertex (i, k)
// is entry i * (segments Z + 1) + k of the vertex arrays. Cell (c, r) is
// entry r * segments X + c of the heights.
struct SHeightMapData
{
    // The result of GetCell: the corners around a grid point and the
    // bilinear weights of column x0 (wx) and row z0 (wz).
    struct SCell
    {
        int x0, x1, z0, z1;
        float wx, oneMinusWx, wz, oneMinusWz;
    };

    // Polymorphic so that a level's ground-map node can be asked for its
    // data by a checked cast.
    virtual ~SHeightMapData() = default;

    // Local x, z (relative to the owner) to grid coordinates; unclamped.
    MATH::SVector2<float> WorldToGrid(const MATH::SVector2<float>& p) const;
    // Corners and weights of a grid point; reads no field of the map.
    static SCell GetCell(const MATH::SVector2<float>& g);
    // Height of the drawn surface at a grid point, clamped to the border;
    // 0 while the vertices are not built.
    float GetHeight(const MATH::SVector2<float>& g) const;
    // Local position of a grid point (x and z unclamped).
    MATH::SVector3<float> GridToWorld(const MATH::SVector2<float>& g) const;

    int VertexIndex(int i, int k) const { return i * (mSegmentsZ + 1) + k; }
    int VertexCount() const { return (mSegmentsX + 1) * (mSegmentsZ + 1); }

    float mSizeX = 0.0f;
    float mSizeZ = 0.0f;
    int mSegmentsX = 0;
    int mSegmentsZ = 0;
    std::vector<float> mHeights;
    std::vector<MATH::SVector3<float>> mVertices;
    std::vector<MATH::SVector4<float>> mColors;
    MATH::SVector3<float> mScale{1.0f, 1.0f, 1.0f};
};
}
