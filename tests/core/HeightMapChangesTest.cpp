#include "core/HeightMapData.h"

#include <gtest/gtest.h>

#include <vector>

using CORE::SHeightMapData;

namespace
{
// A 4 x 4-cell map with its 25 vertices built flat and white.
SHeightMapData Map()
{
    SHeightMapData d;
    d.mSegmentsX = d.mSegmentsZ = 4;
    d.mVertices.assign(25, MATH::SVector3<float>(0, 0, 0));
    d.mColors.assign(25, MATH::SVector4<float>(1, 1, 1, 1));
    return d;
}

std::vector<SHeightMapData::SVertexRange> Read(const SHeightMapData& d, std::uint64_t& cursor)
{
    std::vector<SHeightMapData::SVertexRange> out;
    d.ForEachChange(cursor, [&](const SHeightMapData::SVertexRange& r) { out.push_back(r); });
    return out;
}

bool Same(const SHeightMapData::SVertexRange& a, const SHeightMapData::SVertexRange& b)
{
    return a.i0 == b.i0 && a.k0 == b.k0 && a.i1 == b.i1 && a.k1 == b.k1;
}
} // namespace

TEST(HeightMapChanges, WritesAreFoundAsRunsOfARowAndEveryReaderSeesEachOnce)
{
    SHeightMapData d = Map();
    std::uint64_t first = 0;
    ASSERT_EQ(Read(d, first).size(), 1u) << "a new reader takes the whole map";
    d.CollectChanges(); // takes the copy, logs nothing
    std::uint64_t second = d.ChangeCursor();
    EXPECT_TRUE(Read(d, first).empty());

    // Row 1: a height at k = 0, colours at k = 2 and 3; row 3: one colour.
    d.mVertices[d.VertexIndex(1, 0)].y = 2.0f;
    d.mColors[d.VertexIndex(1, 2)].w = 0.5f;
    d.mColors[d.VertexIndex(1, 3)].x = 0.0f;
    d.mColors[d.VertexIndex(3, 4)].z = 0.0f;
    d.CollectChanges();
    d.CollectChanges(); // nothing new the second time
    const std::vector<SHeightMapData::SVertexRange> expected = {{1, 0, 1, 0}, {1, 2, 1, 3}, {3, 4, 3, 4}};
    for (std::uint64_t* cursor : {&first, &second})
    {
        const auto seen = Read(d, *cursor);
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t n = 0; n < seen.size(); ++n)
            EXPECT_TRUE(Same(seen[n], expected[n])) << n;
        EXPECT_TRUE(Read(d, *cursor).empty());
    }
}

TEST(HeightMapChanges, MarkedRangesAreClampedAndAReaderLeftBehindTakesEverything)
{
    SHeightMapData d = Map();
    std::uint64_t reader = d.ChangeCursor();
    d.MarkChanged(-3, 2, 9, 1); // empty in k
    d.MarkChanged(-3, -1, 9, 2);
    auto seen = Read(d, reader);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Same(seen[0], {0, 0, 4, 2}));

    // Far more changes than the log keeps: the reader gets the whole grid.
    for (int n = 0; n < 10000; ++n)
        d.MarkChanged(1, 1, 1, 1);
    std::uint64_t behind = reader;
    Read(d, reader);
    std::uint64_t slow = 1;
    seen = Read(d, slow);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(Same(seen[0], {0, 0, 4, 4}));
    EXPECT_LT(behind, reader);

    d.MarkAllChanged();
    seen = Read(d, reader);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Same(seen[0], {0, 0, 4, 4}));
}
