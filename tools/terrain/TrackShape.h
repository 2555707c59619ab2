#pragma once
// The race tracks' shapes in cell coordinates of a square map: closed loops
// around the centre whose radius swells and narrows with the angle. The
// terrain generator and the levels' object placement both follow them.
// Shape 1 pinches the loop of shape 0 into a hairpin towards the north; both
// run the same way through the start (angles near 0), so the levels share
// their starting places.
#include <cmath>

namespace TOOLS
{
namespace TRACK
{
constexpr int Cells = 256;         // cells per side of the maps
constexpr float CellUnits = 7.8125f; // world units per cell (2000 units across)
constexpr float HalfWidth = 7.0f;  // track half-width, cells
constexpr float KerbWidth = 3.0f;  // kerb beyond the track edge, cells
constexpr float TrackHeight = 0.08f;
constexpr float Pi = 3.14159265f;

// Centre line point at angle a (radians), in cell coordinates (column, row).
inline void CentreLine(float a, float& column, float& row, int shape = 0)
{
    float radius = 80.0f + 15.0f * std::sin(2.0f * a) + 8.0f * std::cos(3.0f * a);
    if (shape == 1)
        radius -= 32.0f * std::sin(a) * std::sin(a) * (1.0f - 0.4f * std::sin(a));
    column = Cells * 0.5f + radius * std::cos(a);
    row = Cells * 0.5f + radius * std::sin(a);
}

// Distance in cells from (column, row) to the centre line, sampled finely.
inline float DistanceToCentre(float column, float row, int shape = 0)
{
    float best = 1e9f;
    constexpr int Samples = 1440;
    for (int i = 0; i < Samples; ++i)
    {
        float c, r;
        CentreLine(2.0f * Pi * i / Samples, c, r, shape);
        const float d = (c - column) * (c - column) + (r - row) * (r - row);
        if (d < best)
            best = d;
    }
    return std::sqrt(best);
}

// Deterministic smooth hills in 0..1 (a sum of a few sine waves).
inline float Hills(float column, float row)
{
    const float x = column / Cells, y = row / Cells;
    float h = 0.5f + 0.25f * std::sin(9.0f * x + 1.3f) * std::cos(7.0f * y + 0.4f) +
              0.15f * std::sin(17.0f * x * y + 2.0f) + 0.10f * std::cos(23.0f * x - 19.0f * y);
    return h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
}

// Ground height (0..1) of a cell whose centre is at distance d from the
// centre line: flat on the track, rising over the verge into the hills, and
// walled in by high ground at the map's border.
inline float Height(float column, float row, float d)
{
    float h = TrackHeight;
    const float verge = (d - HalfWidth - KerbWidth) / 25.0f;
    if (verge > 0.0f)
    {
        const float t = verge > 1.0f ? 1.0f : verge * verge * (3.0f - 2.0f * verge);
        h += t * (0.10f + 0.35f * Hills(column, row));
    }
    const float edge = std::fmin(std::fmin(column, Cells - 1 - column), std::fmin(row, Cells - 1 - row));
    if (edge < 16.0f)
    {
        const float t = 1.0f - edge / 16.0f;
        h += t * t * 0.45f;
    }
    return h > 1.0f ? 1.0f : h;
}
}
}
