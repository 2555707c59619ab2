// Racing-line data files as a race level builds its line: the file its
// "RLI" block names read into points, then laid on a ground that slopes, so
// every point and segment is touched once more.
#include "ai/RacingLine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    AI::CRacingLine line;
    line.mName = "Racing Line";
    line.mFile = FUZZ::InputFile(data, size, ".trackline.txt");
    // The shipped level's block.
    line.mDimensions = {2000.0f, 100.0f, 2000.0f};
    line.mGridSize = 256.0f;
    line.mScale = 1.0f;
    line.Build();
    const bool laid = line.Lay([](float x, float z, float& height) {
        height = 0.01f * x - 0.02f * z;
        return std::isfinite(height);
    });
    if (laid && line.PointCount() != line.mSegments.size())
        std::abort();
    FUZZ::DrainDebugText();
    return 0;
}
