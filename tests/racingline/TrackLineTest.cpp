// The shipped racing line of the test track: read as the level reads it, it
// runs along the middle of the track the terrain was generated from and
// closes on itself.
#include "ai/RacingLine.h"
#include "tools/terrain/TrackShape.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(TrackLine, FollowsTheTracksMiddleAndCloses)
{
    const std::string file = std::string(TT_RUNTIME_DIR) + "/data/ai/trackline.txt";
    std::istringstream block("[RLI [BAS \"Racing Line\" P A] \"" + file + "\" (2000,100,2000) (256) (1) (1)]");
    AI::CRacingLine line(block);
    ASSERT_GT(line.PointCount(), 200u);
    MATH::SVector3<float> sum(0, 0, 0);
    using namespace TOOLS::TRACK;
    for (std::size_t i = 0; i < line.PointCount(); ++i)
    {
        const MATH::SVector3<float>& p = line.Point(i);
        // World back to the shape's cell coordinates (cell centres at index + 0.5).
        const float column = (p.x / 2000.0f + 0.5f) * Cells, row = (p.z / 2000.0f + 0.5f) * Cells;
        EXPECT_LT(DistanceToCentre(column, row), 1.0f) << i;
        EXPECT_LE(line.Segment(i).Length(), 1.5f * AI::SplitLength + 1e-3f) << i;  // the last piece takes up to half a piece more
        sum += line.Segment(i);
    }
    EXPECT_LT(sum.Length(), 1e-2f);
    // Each piece leads to the next point.
    for (std::size_t i = 0; i < line.PointCount(); ++i)
        EXPECT_LT((line.Point(i) + line.Segment(i) - line.Point(i + 1)).Length(), 1e-2f) << i;
}
