#pragma once
// The race tracks' racing lines: points along the centre line of the track
// shape a terrain is generated from (shape 0 the test track, 1 the hairpin
// track), in the line file's grid units (the terrain's cells, with a cell's
// centre at its index).
#include "tools/terrain/TrackShape.h"

#include <ostream>

namespace TOOLS
{
namespace RACINGLINE
{
// Points round the loop; each record's direction reaches the next point,
// the last one the first, so the line closes.
constexpr int Points = 120;

inline void GridPoint(int i, float& column, float& row, int shape = 0)
{
    TRACK::CentreLine(2.0f * TRACK::Pi * static_cast<float>(i % Points) / Points, column, row, shape);
    // The shape's cell centres sit at index + 0.5.
    column -= 0.5f;
    row -= 0.5f;
}

// Records of six numbers: the point (column, 0, row) and the direction to
// the next point (dc, 0, dr).
inline void WriteLine(std::ostream& out, int shape = 0)
{
    for (int i = 0; i < Points; ++i)
    {
        float c0, r0, c1, r1;
        GridPoint(i, c0, r0, shape);
        GridPoint(i + 1, c1, r1, shape);
        out << c0 << ' ' << 0 << ' ' << r0 << ' ' << (c1 - c0) << ' ' << 0 << ' ' << (r1 - r0) << '\n';
    }
}
}
}
