/*
 * Checks how a COHeightMap turns a table of cell heights into a mesh and how it answers height
 * queries from that mesh. The tests start from small tables, change the block size, scale,
 * vertices or cell colours, and read the public arrays directly. Grid x runs against the table's
 * columns, with 0 at the +x edge, while grid z rises with z. Queries read mVertices, so a test can
 * move one vertex and ask for a height without calling Build. Debug text collects in a stream
 * shared through CBaseObject, so tests drain it around the calls whose messages they check.
 */
#include "render/HeightMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

using GRAPHICS::COHeightMap;
using MATH::SVector2f;
using MATH::SVector3f;
using MATH::SVector4f;

namespace
{
// Reads out everything the shared stream holds, so the next call sees only newer text. When
// nothing is waiting, the insertion sets failbit on the local stream, and str() still returns an
// empty string. clear() resets the state flags of sDebugIn, not its contents.
std::string DrainDebug()
{
    std::ostringstream all;
    all << CBaseObject::sDebugIn.rdbuf();
    CBaseObject::sDebugIn.clear();
    return all.str();
}

// 4 x 4 cells over 8 x 8 units; heights rise with the column (along +x).
COHeightMap MakeRamp()
{
    std::vector<float> h;
    // Stored row by row, so cell (c, r) is h[r * 4 + c]; cell (3, 2) gets 0.3 + 0.02 = 0.32.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            h.push_back(0.1f * c + 0.01f * r);
    return COHeightMap("ramp", 8, 8, 4, 4, h);
}

// Height of the drawn triangle (from the strip indices) under local (x, z).
bool MeshHeight(const COHeightMap& m, float x, float z, float& y)
{
    // Three consecutive strip indices form a triangle, and barycentric weights tell whether (x, z)
    // lies in it. Dividing by the signed d makes the weights independent of the winding, which
    // alternates along a strip. y is written only on a hit, so callers must check the result
    // first.
    for (const COHeightMap::SBlockRun& run : m.mBlockRuns)
        for (std::uint32_t s = 0; s < run.strips; ++s)
        {
            const std::uint32_t* idx = &m.mIndices[run.first + s * run.stripLength];
            for (std::uint32_t t = 0; t + 2 < run.stripLength; ++t)
            {
                const SVector3f& a = m.mVertices[idx[t]];
                const SVector3f& b = m.mVertices[idx[t + 1]];
                const SVector3f& c = m.mVertices[idx[t + 2]];
                const double d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
                const double l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
                const double l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
                const double l3 = 1 - l1 - l2;
                // The small negative tolerance lets a point on an edge match in spite of rounding.
                if (l1 >= -1e-6 && l2 >= -1e-6 && l3 >= -1e-6)
                {
                    y = float(l1 * a.y + l2 * b.y + l3 * c.y);
                    return true;
                }
            }
        }
    return false;
}
}

TEST(HeightMapBuild, FourByFourInBlocksOfTwo)
{
    COHeightMap m = MakeRamp();
    ASSERT_TRUE(m.SetBlockSize(2));
    m.Build();
    EXPECT_EQ(m.mVertices.size(), 25u);
    EXPECT_EQ(m.mNormals.size(), 25u);
    EXPECT_EQ(m.mColors.size(), 25u);
    EXPECT_EQ(m.BlockCount(), 4);
    // One slot per block, still 0 because nothing has been drawn.
    EXPECT_EQ(m.mDisplayLists, std::vector<unsigned int>(4, 0u));
    ASSERT_EQ(m.mBlockRuns.size(), 4u);
    for (const auto& run : m.mBlockRuns)
    {
        // A strip covers one grid step in x and the block's two cells in z, so it holds two
        // vertices on each of three z lines: 6 indices.
        EXPECT_EQ(run.strips, 2u);
        EXPECT_EQ(run.stripLength, 6u);
    }
    EXPECT_EQ(m.mIndices.size(), 4u * 2u * 6u);
    // First strip of block 0: (0,0), (1,0), (0,1), (1,1), ...
    EXPECT_EQ(std::vector<std::uint32_t>(m.mIndices.begin(), m.mIndices.begin() + 6),
              (std::vector<std::uint32_t>{0, 5, 1, 6, 2, 7}));

    // Vertex (i, k) lies at x = WX/2 - i WX/Nx, z = -WZ/2 + k WZ/Nz and
    // averages the cells around it.
    EXPECT_EQ(m.mVertices[0], SVector3f(4, 0.3f, -4)); // only cell (3, 0)
    EXPECT_EQ(m.mVertices[24].x, -4.0f);
    EXPECT_EQ(m.mVertices[24].z, 4.0f);
    // The middle vertex touches columns 1 and 2 and rows 1 and 2: 0.15 + 0.015 = 0.165.
    EXPECT_NEAR(m.mVertices[m.VertexIndex(2, 2)].y, (0.1f + 0.2f) / 2 + (0.01f + 0.02f) / 2, 1e-6f);
    EXPECT_NEAR(m.mTexCoords[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(m.mTexCoords[0].y, 0.0f, 1e-6f);
}

TEST(HeightMapBuild, FlatGroundNormalsPointUp)
{
    COHeightMap m("flat", 10, 10, 3, 3, std::vector<float>(9, 0.5f));
    for (const SVector3f& n : m.mNormals)
    {
        EXPECT_NEAR(n.x, 0, 1e-6f);
        EXPECT_NEAR(n.y, 1, 1e-6f);
        EXPECT_NEAR(n.z, 0, 1e-6f);
    }
}

TEST(HeightMapBuild, UnusableCellsGiveOneFlatCell)
{
    DrainDebug();
    // No cells, and a height table of the wrong size: never a division by
    // zero or NaN vertices.
    COHeightMap empty("empty", 100, 100, 0, 0, {});
    // Three heights where 4 x 4 cells need 16.
    COHeightMap wrong("wrong", 100, 100, 4, 4, {1, 2, 3});
    for (COHeightMap* m : {&empty, &wrong})
    {
        EXPECT_EQ(m->mSegmentsX, 1);
        EXPECT_EQ(m->mSegmentsZ, 1);
        ASSERT_EQ(m->mVertices.size(), 4u);
        for (const SVector3f& v : m->mVertices)
            EXPECT_TRUE(std::isfinite(v.x) && v.y == 0.0f && std::isfinite(v.z));
        EXPECT_EQ(m->GetHeight({0.5f, 0.5f}), 0.0f);
    }
    EXPECT_NE(DrainDebug().find("HEIGHTMAP:"), std::string::npos);
}

TEST(HeightMapBuild, BlockSizesThatDoNotDivideAreClipped)
{
    std::vector<float> h(5 * 3);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = float(i % 4) * 0.25f;
    COHeightMap m("odd", 50, 30, 5, 3, h);
    EXPECT_FALSE(m.SetBlockSize(0));
    EXPECT_FALSE(m.SetBlockSize(-3));
    ASSERT_TRUE(m.SetBlockSize(2));
    m.Build();
    // Columns 0-1, 2-3, 4; rows 0-1, 2.
    EXPECT_EQ(m.BlockCount(), 6);
    EXPECT_EQ(m.mDisplayLists.size(), 6u);

    // Every cell is drawn exactly once, every index is a vertex.
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
    std::size_t triangles = 0;
    for (const auto& run : m.mBlockRuns)
        for (std::uint32_t s = 0; s < run.strips; ++s)
        {
            const std::uint32_t* idx = &m.mIndices[run.first + s * run.stripLength];
            for (std::uint32_t t = 0; t < run.stripLength; ++t)
                ASSERT_LT(idx[t], m.mVertices.size());
            // idx[t] and idx[t + 3] are opposite corners of one cell, so the pair identifies it,
            // and a step of 2 moves to the next cell. The set would hide a cell drawn twice; the
            // triangle count exposes it, since 15 cells need exactly 30.
            for (std::uint32_t t = 0; t + 3 < run.stripLength; t += 2)
                cells.insert({idx[t], idx[t + 3]});
            triangles += run.stripLength - 2;
        }
    EXPECT_EQ(cells.size(), 15u);
    EXPECT_EQ(triangles, 30u);
}

TEST(HeightMapQuery, HeightFollowsTheDrawnTriangles)
{
    COHeightMap m = MakeRamp();
    m.mVertices[m.VertexIndex(1, 1)].y = 2.0f; // a bump, so the two splits differ

    // At whole grid points: exactly that vertex.
    for (int i = 0; i <= 4; ++i)
        for (int k = 0; k <= 4; ++k)
            ASSERT_EQ(m.GetHeight(SVector2f(float(i), float(k))), m.mVertices[m.VertexIndex(i, k)].y);

    // Anywhere inside: the plane of the drawn triangle under the point.
    for (float gx = 0.05f; gx < 4; gx += 0.23f)
        for (float gz = 0.05f; gz < 4; gz += 0.19f)
        {
            // Here x = 4 - 2 gx and z = -4 + 2 gz, and y is the height at that grid point.
            const SVector3f p = m.GridToWorld(SVector2f(gx, gz));
            float y;
            ASSERT_TRUE(MeshHeight(m, p.x, p.z, y));
            ASSERT_NEAR(p.y, y, 1e-5f) << gx << "," << gz;
        }

    // On the split diagonal both triangles agree.
    EXPECT_NEAR(m.GetHeight({1.3f, 1.7f}), m.GetHeight({1.3f + 1e-6f, 1.7f - 1e-6f}), 1e-5f);
}

TEST(HeightMapQuery, CornerCellAndBorders)
{
    COHeightMap m("one", 2, 2, 1, 1, {0});
    m.mVertices[m.VertexIndex(1, 1)].y = 1.0f;
    // The centre lies on the split between two corners at 0, so the raised corner adds nothing,
    // where bilinear blending would give 0.25. Past the split the height is gx + gz - 1, hence
    // 0.98 for 0.99.
    EXPECT_EQ(m.GetHeight({0.5f, 0.5f}), 0.0f);
    EXPECT_NEAR(m.GetHeight({0.99f, 0.99f}), 0.98f, 1e-5f);

    COHeightMap r = MakeRamp();
    struct Case { SVector2f beyond, border; };
    // Each coordinate is clamped to 0..4 on its own: {1.5, -7} keeps 1.5 and only its second value
    // becomes 0.
    const Case cases[] = {{{9, 2}, {4, 2}}, {{-3, 2}, {0, 2}}, {{1.5f, -7}, {1.5f, 0}}, {{1.5f, 40}, {1.5f, 4}}};
    for (const Case& c : cases)
        EXPECT_EQ(r.GetHeight(c.beyond), r.GetHeight(c.border));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN counts as grid 0, and the infinities end at the borders like other values outside.
    EXPECT_EQ(r.GetHeight({nan, nan}), r.GetHeight({0, 0}));
    EXPECT_EQ(r.GetHeight({inf, -inf}), r.GetHeight({4, 0}));
    // GetCell is static and has no map size to clamp to, so it must itself keep huge values within
    // the integer range; z0 > 0 shows that 1e30 did not wrap to a negative cell.
    const COHeightMap::SCell c = COHeightMap::GetCell({nan, 1e30f});
    EXPECT_EQ(c.x0, 0);
    EXPECT_GT(c.z0, 0);
}

TEST(HeightMapQuery, GridAndLocalSpace)
{
    COHeightMap m = MakeRamp();
    EXPECT_EQ(m.WorldToGrid({0, 0}), SVector2f(2, 2));
    EXPECT_EQ(m.WorldToGrid({4, -4}), SVector2f(0, 0)); // +x is grid 0
    const SVector3f corner = m.GridToWorld({0, 0});
    EXPECT_EQ(corner.x, 4.0f);
    EXPECT_EQ(corner.z, -4.0f);
    EXPECT_EQ(corner.y, m.mVertices[0].y);
    // Round trip, also outside the map (x and z are not clamped).
    for (SVector2f g : {SVector2f(1.25f, 3.5f), SVector2f(-2, 7)})
    {
        const SVector3f p = m.GridToWorld(g);
        // The second component of SVector2f carries z. Grid (-2, 7) gives the point (8, 10) and
        // comes back as (-2, 7).
        const SVector2f back = m.WorldToGrid({p.x, p.z});
        EXPECT_NEAR(back.x, g.x, 1e-5f);
        EXPECT_NEAR(back.y, g.y, 1e-5f);
    }
    // The weights measure the distance to the upper line: wz = 2 - 1.25 = 0.75 is the share of z0.
    // On a whole line x0 and x1 coincide and wx is 0.
    const COHeightMap::SCell c = COHeightMap::GetCell({2, 1.25f});
    EXPECT_EQ(c.x0, 2);
    EXPECT_EQ(c.x1, 2);
    EXPECT_EQ(c.wx, 0.0f);
    EXPECT_EQ(c.oneMinusWx, 1.0f);
    EXPECT_EQ(c.wz, 0.75f);
}

TEST(HeightMapQuery, ScaleCommandDoublesTheExtent)
{
    COHeightMap m = MakeRamp();
    DrainDebug();
    EXPECT_TRUE(m.Command("scale 2 1 2"));
    EXPECT_EQ(DrainDebug(), "Scaling set.\n");
    EXPECT_EQ(m.mVertices[0].x, 8.0f);
    EXPECT_EQ(m.mVertices[24].z, 8.0f);
    // Texture coordinates follow the unscaled width of 8: 8 / 8 + 0.5 = 1.5, so a larger map
    // repeats its texture instead of stretching it.
    EXPECT_NEAR(m.mTexCoords[0].x, 1.5f, 1e-6f);
    EXPECT_NEAR(m.mTexCoords[24].x, -0.5f, 1e-6f);
    EXPECT_EQ(m.WorldToGrid({8, -8}), SVector2f(0, 0));

    EXPECT_TRUE(m.Command("scale 3"));
    EXPECT_EQ(m.mScale, SVector3f(2, 1, 2)); // a short line changes nothing
    DrainDebug();
}

TEST(HeightMapLayers, WeightsFromCellColours)
{
    COHeightMap m("layers", 2, 2, 2, 2, std::vector<float>(4, 0));
    const SVector4f grass(0, 1, 0, 1), rock(0.5f, 0.5f, 0.5f, 1), other(1, 0, 0, 1);
    ASSERT_TRUE(m.AddLayer(nullptr, grass));
    ASSERT_TRUE(m.AddLayer(nullptr, rock));
    // Cells (c, r): row 0 rock, rock; row 1 unmatched.
    ASSERT_TRUE(m.SetCellColours({rock, rock, other, other}));
    EXPECT_EQ(m.LayerIndex(rock), 1);
    EXPECT_EQ(m.LayerIndex(other), 0);
    // One weight vector for each of the 3 x 3 vertices; component n is the share of layer n. Cells
    // that match no layer count towards layer 0.
    ASSERT_EQ(m.mLayerWeights.size(), 9u);
    // Vertex (1, 0): cells (0,0) and (1,0), both rock.
    EXPECT_EQ(m.mLayerWeights[m.VertexIndex(1, 0)], SVector4f(0, 1, 0, 0));
    // Vertex (1, 1), the middle: two rock and two unmatched cells.
    EXPECT_EQ(m.mLayerWeights[m.VertexIndex(1, 1)], SVector4f(0.5f, 0.5f, 0, 0));
    // Its colour is the mean of the four cells.
    EXPECT_EQ(m.mColors[m.VertexIndex(1, 1)], SVector4f(0.75f, 0.25f, 0.25f, 1));

    DrainDebug();
    EXPECT_FALSE(m.SetCellColours({rock})); // wrong size: ignored
    EXPECT_EQ(m.mLayerWeights[m.VertexIndex(1, 1)], SVector4f(0.5f, 0.5f, 0, 0));
    EXPECT_TRUE(m.AddLayer(nullptr, other));
    EXPECT_TRUE(m.AddLayer(nullptr, SVector4f(0, 0, 1, 1)));
    // A weight vector has four components, so a fifth layer would have nowhere to store its share.
    EXPECT_FALSE(m.AddLayer(nullptr, SVector4f(1, 1, 0, 1))); // a fifth
    EXPECT_EQ(m.mLayers.size(), 4u);
    EXPECT_NE(DrainDebug().find("HEIGHTMAP:"), std::string::npos);

    // Rebuilding keeps colours and weights; a copy carries them too.
    m.Build();
    EXPECT_EQ(m.mColors[m.VertexIndex(1, 1)], SVector4f(0.75f, 0.25f, 0.25f, 1));
    COHeightMap copy(m);
    EXPECT_EQ(copy.mLayerWeights, m.mLayerWeights);
    EXPECT_TRUE(copy.mShadowCasters.empty());
}
