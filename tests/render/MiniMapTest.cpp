#include "core/DebugStream.h"
#include "core/GameTimer.h"
#include "core/WorldObject.h"
#include "render/HeightMap.h"
#include "render/MiniMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

using GRAPHICS::COHeightMap;
using GRAPHICS::COMiniMapSurface;

namespace
{
constexpr float kPi = 3.1415927f;

// Advances the master timer by one frame (the frame number blips carry).
struct SFrames
{
    SFrames()
    {
        if (!TIMER::CGameTimer::pWorldTimer)
            timer = std::make_unique<TIMER::CGameTimer>("World Timer");
    }
    void Next() { TIMER::CGameTimer::pWorldTimer->Update(); }
    std::unique_ptr<TIMER::CGameTimer> timer;
};
}

TEST(MiniMap, HeadingAngles)
{
    struct SCase
    {
        MATH::SVector3<float> heading;
        float degrees;
    };
    const SCase cases[] = {
        {{1, 0, 0}, 180}, {{0, 0, 1}, 270}, {{0, 0, -1}, -270}, {{-1, 0, 0}, 360},
        {{2, 5, 0}, 180},  // the vertical part is ignored
        {{0, 0, 0}, 0},    // no heading: upright
        {{0, 3, 0}, 0},    // straight up: no heading on the ground
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(COMiniMapSurface::HeadingAngle(c.heading) * 180.0f / kPi, c.degrees, 1e-3)
            << c.heading.x << " " << c.heading.y << " " << c.heading.z;
}

TEST(MiniMap, GridMappingCentresTheOwnerPoint)
{
    COMiniMapSurface map("MiniMap", 128, 64);
    const auto centre = map.GridToMap({64, 32});
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    const auto corner = map.GridToMap({0, 0});
    EXPECT_EQ(corner.x, 64.0f);
    EXPECT_EQ(corner.y, -32.0f);
}

TEST(MiniMap, PaintPointsStayOnThePaintMap)
{
    // A paint map of 4 x 2 cells: vertices (i, k) with i in 0..4, k in 0..2.
    COHeightMap paint("Paint", 4, 2, 4, 2, std::vector<float>(8, 0.0f));
    struct SCase
    {
        int column, row, vertex;
    };
    const SCase cases[] = {
        {0, 0, 4 * 3 + 0}, {4, 0, 0}, {1, 2, 3 * 3 + 2},
        {5, 0, -1},  // beyond the paint map's columns
        {0, 3, -1},  // beyond its rows (a minimap taller than the map)
        {-1, 0, -1}, {0, -1, -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(COMiniMapSurface::PaintVertex(paint, c.column, c.row), c.vertex) << c.column << "," << c.row;
}

TEST(MiniMap, BlipsLiveOneFrameAndOnlyKnownKindsAreKept)
{
    SFrames frames;
    frames.Next();
    COMiniMapSurface map("MiniMap", 64, 64);
    CWorldObject car("Car", {0, 0, 0});
    COMiniMapSurface::SBlip blip;
    blip.object = &car;
    for (int kind : {-1, 0, 2, 4, 5, 99})
    {
        blip.kind = kind;
        map.AddBlip(blip);
    }
    EXPECT_EQ(map.Blips().size(), 3u) << "kinds 0, 2 and 4";
    blip.kind = 2;
    blip.object = nullptr;
    map.AddBlip(blip);
    EXPECT_EQ(map.Blips().size(), 3u) << "a blip without an object is ignored";

    // The HUD was hidden: nothing drew the blips. The next frame's first
    // push starts afresh instead of keeping pointers to last frame's objects.
    frames.Next();
    blip.object = &car;
    map.AddBlip(blip);
    EXPECT_EQ(map.Blips().size(), 1u);
    for (int i = 0; i < 100; ++i)
    {
        frames.Next();
        map.AddBlip(blip);
        map.AddBlip(blip);
    }
    EXPECT_EQ(map.Blips().size(), 2u) << "no growth while the map is not drawn";
}

TEST(MiniMap, ReadsItsSurfaceBlock)
{
    std::istringstream in("[MMP [SRF [GRA [BAS \"MiniMapSurface\" N A] \"\" (1,1,1,0.8) \"MiniMapTrack\" 0 1] "
                          "256 256]] tail");
    COMiniMapSurface map(in);
    EXPECT_EQ(map.mName, "MiniMapSurface");
    EXPECT_EQ(map.mWidth, 256.0f);
    EXPECT_EQ(map.mHeight, 256.0f);
    EXPECT_FLOAT_EQ(map.mColor.w, 0.8f);
    std::string tail;
    in >> tail;
    EXPECT_EQ(tail, "tail");
}

// A minimap's first draw allocates a texel per cell: a size from a file or a
// console line beyond any screen (or not a number) is refused with a line.
TEST(MiniMap, SizesBeyondAnyScreenAreRefused)
{
    struct SBlock
    {
        const char* size;
        float width, height;
    };
    const SBlock blocks[] = {
        {"256 128", 256, 128},   {"4096 4096", 4096, 4096}, {"100000 100000", 0, 0},
        {"1e30 10", 0, 0},       {"10 -1", 0, 0},           {"3e38 3e38", 0, 0},
    };
    for (const SBlock& b : blocks)
    {
        CORE::DrainDebugStream();
        std::istringstream in(std::string("[MMP [SRF [GRA [BAS \"MiniMapSurface\" N A] \"\" (1,1,1,1) \"\" 0 0] ") +
                              b.size + "]]");
        COMiniMapSurface map(in);
        EXPECT_EQ(map.mWidth, b.width) << b.size;
        EXPECT_EQ(map.mHeight, b.height) << b.size;
        const bool refused = b.width == 0;
        EXPECT_EQ(CORE::DrainDebugStream().find("Minimap \"MiniMapSurface\": a size of") != std::string::npos,
                  refused)
            << b.size;
    }

    struct SLine
    {
        const char* line;
        float width, height;
        const char* reply;
    };
    const SLine lines[] = {
        {"width 100000", 64, 32, "The minimap's width must be between 0 and 4096; it stays as it was."},
        {"height 1e30", 64, 32, "The minimap's height must be between 0 and 4096; it stays as it was."},
        {"width -3", 64, 32, "The minimap's width must be between 0 and 4096; it stays as it was."},
        {"width 300", 300, 32, "Width set."},
        {"height", 64, 0, "Height set."},
    };
    for (const SLine& l : lines)
    {
        COMiniMapSurface map("MiniMapSurface", 64, 32);
        CORE::DrainDebugStream();
        EXPECT_TRUE(map.Command(l.line)) << l.line;
        EXPECT_EQ(map.mWidth, l.width) << l.line;
        EXPECT_EQ(map.mHeight, l.height) << l.line;
        EXPECT_EQ(CORE::DrainDebugStream(), std::string(l.reply) + "\n") << l.line;
    }
}
