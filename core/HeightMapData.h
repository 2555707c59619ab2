#pragma once
#include "core/math/MathTypes.h"

#include <cstdint>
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
//
// Change record: the map keeps a log of the vertices whose positions or
// colours changed, written by the writers themselves. SetVertexHeight and
// SetVertexColor log the vertex they change (nothing when the value is
// already there); a writer that writes the arrays itself logs what it wrote
// with MarkChanged, and a rebuild of the whole map with MarkAllChanged. A
// write straight into the arrays that logs nothing is not seen by the
// readers. Readers keep their own cursor into the log, so any number of them,
// reading at different times, see every change once.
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

    // A rectangle of vertices, corners included: i from i0 to i1, k from k0 to k1.
    struct SVertexRange
    {
        int i0, k0, i1, k1;
    };
    // One vertex (i, k): whether it exists, and its height and colour. Reads
    // outside the grid give 0; writes there are ignored. A write that
    // changes the vertex is logged.
    bool HasVertex(int i, int k) const;
    float GetVertexHeight(int i, int k) const;
    void SetVertexHeight(int i, int k, float height);
    MATH::SVector4<float> GetVertexColor(int i, int k) const;
    void SetVertexColor(int i, int k, const MATH::SVector4<float>& colour);

    // Records that the heights or colours of the vertices i0..i1 x k0..k1
    // changed; clamped to the grid, nothing for an empty rectangle. A
    // rectangle that continues the last entry's stretch of the same rows
    // widens that entry while no reader has been handed it yet.
    void MarkChanged(int i0, int k0, int i1, int k1);
    // Everything changed (a rebuild of the whole map).
    void MarkAllChanged();
    // Hands a reader every change after its cursor and moves the cursor to
    // the end. A reader that fell behind the log's memory (or a cursor of 0
    // after MarkAllChanged) gets the whole grid as one range. `each` must
    // not write to the map.
    template <class F>
    void ForEachChange(std::uint64_t& cursor, F&& each)
    {
        if (cursor < mChangeBase)
            each(SVertexRange{0, 0, mSegmentsX, mSegmentsZ});
        else
            for (std::uint64_t c = cursor; c < mChangeBase + mChanges.size(); ++c)
                each(mChanges[static_cast<std::size_t>(c - mChangeBase)]);
        cursor = ChangeCursor();
    }
    // The cursor of a reader that has seen everything so far. Entries
    // handed out (by this or by ForEachChange) are not widened afterwards.
    std::uint64_t ChangeCursor()
    {
        mHandedOut = mChangeBase + mChanges.size();
        return mHandedOut;
    }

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

private:
    // The log of changes: entry n is change number mChangeBase + n. It keeps
    // the last few thousand; older cursors count as "everything".
    std::vector<SVertexRange> mChanges;
    std::uint64_t mChangeBase = 1;
    // The end of the log as last handed to a reader: the entries before it
    // are closed to widening.
    std::uint64_t mHandedOut = 0;
};
}
