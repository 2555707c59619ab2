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

std::vector<SHeightMapData::SVertexRange> Read(SHeightMapData& d, std::uint64_t& cursor)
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

TEST(HeightMapChanges, WritesAreLoggedAsRunsOfARowAndEveryReaderSeesEachOnce)
{
    SHeightMapData d = Map();
    std::uint64_t first = 0;
    ASSERT_EQ(Read(d, first).size(), 1u) << "a new reader takes the whole map";
    std::uint64_t second = d.ChangeCursor();
    EXPECT_TRUE(Read(d, first).empty());

    // Row 1: a height at k = 0, colours at k = 2 and 3; row 3: one colour.
    d.SetVertexHeight(1, 0, 2.0f);
    d.SetVertexColor(1, 2, {1, 1, 1, 0.5f});
    d.SetVertexColor(1, 3, {0, 1, 1, 1});
    d.SetVertexColor(3, 4, {1, 1, 0, 1});
    // Nothing new: the values already there, and vertices off the grid.
    d.SetVertexColor(3, 4, {1, 1, 0, 1});
    d.SetVertexHeight(2, 2, 0.0f);
    d.SetVertexHeight(5, 0, 1.0f);
    d.SetVertexColor(0, -1, {0, 0, 0, 0});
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
        d.MarkChanged(1 + 2 * (n % 2), 1, 1 + 2 * (n % 2), 1);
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

// Entries still open to widening are the ones no reader has been handed: a
// write that continues a stretch a reader has already taken is a new entry,
// and readers at different times each see every write once.
TEST(HeightMapChanges, AWriteBetweenTwoReadersReadsReachesBoth)
{
    SHeightMapData d = Map();
    std::uint64_t early = d.ChangeCursor(), late = d.ChangeCursor();
    d.SetVertexColor(2, 0, {0, 0, 0, 0});
    d.SetVertexHeight(2, 1, 1.0f); // widens the open entry
    auto seen = Read(d, early);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Same(seen[0], {2, 0, 2, 1}));

    d.SetVertexHeight(2, 2, 1.0f); // continues the stretch `early` was handed
    d.SetVertexColor(2, 3, {0, 0, 0, 0});
    seen = Read(d, early);
    ASSERT_EQ(seen.size(), 1u) << "the new write, and only it";
    EXPECT_TRUE(Same(seen[0], {2, 2, 2, 3}));

    std::uint64_t joined = d.ChangeCursor(); // a reader that came in now
    d.SetVertexColor(2, 4, {0, 0, 0, 0});
    seen = Read(d, joined);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Same(seen[0], {2, 4, 2, 4}));

    seen = Read(d, late);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(Same(seen[0], {2, 0, 2, 1}));
    EXPECT_TRUE(Same(seen[1], {2, 2, 2, 3}));
    EXPECT_TRUE(Same(seen[2], {2, 4, 2, 4}));
    EXPECT_EQ(Read(d, early).size(), 1u) << "the last write, which `early` had not read";
    EXPECT_TRUE(Read(d, late).empty());
}
