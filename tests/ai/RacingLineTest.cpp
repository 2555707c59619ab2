#include "ai/RacingLine.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using V = MATH::SVector3<float>;

namespace
{
bool Read(const std::string& text, V dims, float grid, float scale, std::vector<V>& p, std::vector<V>& s)
{
    std::istringstream in(text);
    return AI::ReadLineRecords(in, dims, grid, scale, p, s);
}
}

TEST(RacingLineRecords, GridPointsMapOntoTheWorldCentredOnZero)
{
    std::vector<V> p, s;
    ASSERT_TRUE(Read("31.5 0 31.5 0.32 0 0", V(1000, 100, 1000), 64, 1, p, s));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].x, 0.0f);
    EXPECT_FLOAT_EQ(p[0].y, -49.21875f);
    EXPECT_FLOAT_EQ(p[0].z, 0.0f);
    EXPECT_FLOAT_EQ(s[0].x, 5.0f);
    p.clear();
    s.clear();
    ASSERT_TRUE(Read("31.5 0 31.5 0 0 0", V(1000, 100, 1000), 64, 2, p, s));
    EXPECT_FLOAT_EQ(p[0].y, -98.4375f);  // the scale multiplies the dimensions
}

TEST(RacingLineRecords, LongDirectionsAreSplitIntoPiecesOfAboutTen)
{
    struct Case
    {
        float length;
        std::vector<float> pieces;
    };
    const Case cases[] = {
        {10.0f, {10.0f}},
        {25.0f, {10.0f, 15.0f}},  // 2.5: half a piece does not add one
        {26.0f, {10.0f, 10.0f, 6.0f}},
        {34.0f, {10.0f, 10.0f, 14.0f}},
        {4.0f, {4.0f}},
    };
    for (const Case& c : cases)
    {
        std::vector<V> p, s;
        // Grid = dimensions: grid units are world units; the point at grid -0.5 is at -dims/2.
        std::ostringstream text;
        text << "-0.5 -0.5 -0.5 0 0 " << c.length;
        ASSERT_TRUE(Read(text.str(), V(100, 100, 100), 100, 1, p, s));
        ASSERT_EQ(s.size(), c.pieces.size()) << c.length;
        float z = -50.0f;
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            EXPECT_NEAR(s[i].z, c.pieces[i], 1e-4) << c.length << " piece " << i;
            EXPECT_NEAR(p[i].z, z, 1e-4) << c.length << " piece " << i;
            z += s[i].z;
        }
    }
}

TEST(RacingLineRecords, BadGridsAndBadRecordsStopTheReading)
{
    std::vector<V> p, s;
    for (float grid : {0.0f, -4.0f, NAN})
        EXPECT_FALSE(Read("1 2 3 0 0 1", V(10, 10, 10), grid, 1, p, s)) << grid;
    EXPECT_TRUE(p.empty());
    // Trailing blanks add no record; a broken record ends the line there.
    EXPECT_TRUE(Read("1 0 1 0 0 1\n2 0 2 0 0 1\n \n\t", V(10, 10, 10), 10, 1, p, s));
    EXPECT_EQ(p.size(), 2u);
    p.clear();
    EXPECT_TRUE(Read("1 0 1 0 0 1 2 0 x 0 0 1 3 0 3 0 0 1", V(10, 10, 10), 10, 1, p, s));
    EXPECT_EQ(p.size(), 1u);
}

// A direction far longer than any track (or not finite) would be cut into
// pieces without end: it ends the line there, as a broken record does.
TEST(RacingLineRecords, DirectionsTooLongToSplitEndTheReading)
{
    for (const char* direction : {"135021762", "1e30", "inf", "nan"})
    {
        std::vector<V> p, s;
        const std::string text = std::string("1 0 1 0 0 1\n2 0 2 0 0 ") + direction + "\n3 0 3 0 0 1\n";
        EXPECT_TRUE(Read(text, V(2000, 100, 2000), 256, 1, p, s)) << direction;
        EXPECT_EQ(p.size(), 1u) << direction;
        EXPECT_EQ(s.size(), 1u) << direction;
    }
    std::vector<V> p, s;
    // Far beyond any track but within the line's 65536 points: split as
    // usual; the record that would pass them ends the line.
    ASSERT_TRUE(Read("1 0 1 0 0 400000\n1 0 1 0 0 300000\n1 0 1 0 0 1\n", V(10, 10, 10), 10, 1, p, s));
    EXPECT_EQ(p.size(), 40000u);
}

TEST(RacingLineLaying, PointsDropOntoTheGroundAndTheLastSegmentWraps)
{
    std::vector<V> p = {V(0, 99, 0), V(10, 99, 0), V(10, 99, 10)};
    std::vector<V> s(3, V(1, 1, 1));
    // A sloped ground: height x + 2 z + 5.
    const AI::TGroundHeight ground = [](float x, float z, float& h) {
        h = x + 2 * z + 5;
        return true;
    };
    ASSERT_TRUE(AI::LayOnGround(p, s, ground));
    EXPECT_EQ(p[0], V(0, 5, 0));
    EXPECT_EQ(p[1], V(10, 15, 0));
    EXPECT_EQ(p[2], V(10, 35, 10));
    EXPECT_EQ(s[0], V(10, 10, 0));
    EXPECT_EQ(s[1], V(0, 20, 10));
    EXPECT_EQ(s[2], V(-10, -30, -10));  // back to the first point

    std::vector<V> empty, none;
    EXPECT_FALSE(AI::LayOnGround(empty, none, ground));
    const AI::TGroundHeight noGround = [](float, float, float&) { return false; };
    std::vector<V> kept = p;
    EXPECT_FALSE(AI::LayOnGround(kept, s, noGround));
    EXPECT_EQ(kept, p);
}

TEST(RacingLineObject, ReadsItsBlockAndItsFileThenLaysOnce)
{
    CScopedTempDir dir("racingline");
    {
        std::ofstream f("line.txt");
        f << "0 0 0 1 0 0\n1 0 0 0 0 1\n1 0 1 -1 0 -1\n";
    }
    std::istringstream block("[RLI [BAS \"Racing Line\" P A] \"line.txt\" (40,10,40) (4) (1) (0)]");
    AI::CRacingLine line(block);
    EXPECT_EQ(line.mName, "Racing Line");
    EXPECT_EQ(line.mDimensions, V(40, 10, 40));
    EXPECT_FLOAT_EQ(line.mGridSize, 4.0f);
    EXPECT_FALSE(line.IsVisible());
    ASSERT_EQ(line.PointCount(), 3u);  // 10 units each but the last (14.1): one piece each
    EXPECT_EQ(line.Point(0), V(-15, -3.75f, -15));
    EXPECT_EQ(line.Point(3), line.Point(0));  // wraps
    EXPECT_TRUE(line.IsDirty());

    // No race level: nothing to lay on; the line waits.
    line.Update();
    EXPECT_TRUE(line.IsDirty());
    int calls = 0;
    ASSERT_TRUE(line.Lay([&calls](float, float, float& h) {
        ++calls;
        h = 2.0f;
        return true;
    }));
    EXPECT_FALSE(line.IsDirty());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(line.Point(1).y, 2.0f);
    EXPECT_EQ(line.Segment(2), line.Point(0) - line.Point(2));

    AI::CRacingLine* copy = static_cast<AI::CRacingLine*>(line.Clone());
    EXPECT_EQ(copy->mName, "Racing Line");
    EXPECT_EQ(copy->PointCount(), 3u);
    EXPECT_TRUE(copy->IsDirty());  // a copy lays itself again on its level
    EXPECT_FALSE(copy->IsVisible());
    delete copy;
}

TEST(RacingLineObject, AMissingFileOrBadGridLeavesTheLineEmpty)
{
    CScopedTempDir dir("racingline2");
    {
        std::ofstream f("line.txt");
        f << "0 0 0 1 0 0\n";
    }
    for (const char* text : {"[RLI [BAS \"Racing Line\" P A] \"nothere.txt\" (40,10,40) (4) (1) (1)]",
                             "[RLI [BAS \"Racing Line\" P A] \"line.txt\" (40,10,40) (0) (1) (1)]",
                             "[RLI [BAS \"Racing Line\" P A] \"line.txt\" (40,10,40) (-2) (1) (1)]"})
    {
        TakeDebugText();
        std::istringstream block(text);
        AI::CRacingLine line(block);
        EXPECT_EQ(line.PointCount(), 0u) << text;
        EXPECT_TRUE(line.IsVisible()) << text;
        EXPECT_NE(TakeDebugText().find("Racing line"), std::string::npos) << text;
        EXPECT_FALSE(line.Lay([](float, float, float& h) { h = 0; return true; }));
        line.Update();
        line.Draw();  // nothing to draw, no GL touched
    }
}
