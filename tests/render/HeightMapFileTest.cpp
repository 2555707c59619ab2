#include "core/DebugStream.h"
#include "core/GameTimer.h"
#include "core/WorldObject.h"
#include "render/HeightMap.h"
#include "render/ImageFile.h"
#include "tests/core/CoreTestSupport.h"
#include "tools/textures/PngWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

using GRAPHICS::COHeightMap;

namespace
{
bool GreyPNG(const std::string& path, int w, int h, const std::vector<unsigned char>& values)
{
    return TOOLS::WritePacked(path, w, h, 1, values);
}

bool RgbPNG(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    return TOOLS::WritePacked(path, w, h, 3, rgb);
}

std::unique_ptr<COHeightMap> Read(const std::string& block)
{
    std::istringstream in(block);
    return std::make_unique<COHeightMap>(in);
}

const char* kGra = "[HMP [GRA [BAS \"Ground\" N A] \"\" (1,1,1,1) \"\" 0 0] ";

class HeightMapFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A 4 x 4 height image whose columns rise by 51 per step, and a 4 x 4
        // colour image with the left half red and the right half blue.
        std::vector<unsigned char> grey;
        std::vector<unsigned char> rgb;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                grey.push_back(static_cast<unsigned char>(51 * c));
                const bool left = c < 2;
                rgb.insert(rgb.end(), {static_cast<unsigned char>(left ? 255 : 0), 0,
                                       static_cast<unsigned char>(left ? 0 : 255)});
            }
        ASSERT_TRUE(GreyPNG("h.png", 4, 4, grey));
        ASSERT_TRUE(RgbPNG("c.png", 4, 4, rgb));
        ASSERT_TRUE(RgbPNG("small.png", 2, 2, std::vector<unsigned char>(12, 9)));
        CORE::DrainDebugStream();
    }
    void TearDown() override { CORE::DrainDebugStream(); }

    CScopedTempDir mDir{"heightmap_file"};
};
} // namespace

TEST_F(HeightMapFileTest, ReadsImagesScaleBlockSizeAndLayers)
{
    auto map = Read(std::string(kGra) + "8 8 \"h.png\" \"c.png\" (1,10,1) 2 "
                                        "\"\" (0,0,255,255) \"\" (255,0,0,255)] tail");
    EXPECT_EQ(map->mSegmentsX, 4);
    EXPECT_EQ(map->mSegmentsZ, 4);
    ASSERT_EQ(map->mHeights.size(), 16u);
    EXPECT_FLOAT_EQ(map->mHeights[3], 153 * 0.003921569f);
    EXPECT_EQ(map->mScale.y, 10.0f);
    EXPECT_EQ(map->mBlockSize, 2);
    EXPECT_EQ(map->BlockCount(), 4);
    EXPECT_EQ(map->mVertices.size(), 25u);
    ASSERT_EQ(map->mLayers.size(), 2u);
    EXPECT_EQ(map->mLayers[0].first, nullptr) << "no such texture: the layer binds none";
    // RGB pixels get alpha 1, so they match the keys given with alpha 255.
    ASSERT_EQ(map->mColors.size(), 25u);
    EXPECT_FLOAT_EQ(map->mColors[map->VertexIndex(4, 2)].w, 1.0f);
    // Vertex i = 4 is the corner of cells in column 0 (red: layer 1), i = 0 of
    // column 3 (blue: layer 0); i = 2 lies between red and blue cells.
    const auto w4 = map->mLayerWeights[map->VertexIndex(4, 2)];
    const auto w0 = map->mLayerWeights[map->VertexIndex(0, 2)];
    const auto w2 = map->mLayerWeights[map->VertexIndex(2, 2)];
    EXPECT_EQ(w4.y, 1.0f);
    EXPECT_EQ(w0.x, 1.0f);
    EXPECT_FLOAT_EQ(w2.x, 0.5f);
    EXPECT_FLOAT_EQ(w2.y, 0.5f);
    EXPECT_TRUE(CORE::DrainDebugStream().find("layer texture") != std::string::npos);
}

TEST_F(HeightMapFileTest, BadInputsGiveASaneMapAndALine)
{
    struct SCase
    {
        const char* what;
        std::string tail;
        int segments;
        bool colours;
        int layers;
        int blockSize;
        const char* line; // expected on the debug stream, or "" for none
    };
    const SCase cases[] = {
        {"no height image: one flat cell, silently", "1 1 \"\" \"\" (1,1,1) 4]", 1, false, 0, 4, ""},
        {"unreadable height image: one flat cell", "1 1 \"missing.png\" \"\" (1,1,1) 4]", 1, false, 0, 4,
         "height image"},
        {"not an image at all", "1 1 \"junk.png\" \"\" (1,1,1) 4]", 1, false, 0, 4, "height image"},
        {"colour image of another size is ignored", "1 1 \"h.png\" \"small.png\" (1,1,1) 4]", 4, false, 0, 4,
         "colour image"},
        {"missing colour image is ignored", "1 1 \"h.png\" \"none.png\" (1,1,1) 4]", 4, false, 0, 4,
         "colour image"},
        {"block size 0 is refused", "1 1 \"h.png\" \"\" (1,1,1) 0]", 4, false, 0, 4, "block size"},
        {"negative block size is refused", "1 1 \"h.png\" \"\" (1,1,1) -3]", 4, false, 0, 4, "block size"},
        {"a side beyond the limit: one flat cell", "1 1 \"wide.png\" \"\" (1,1,1) 4]", 1, false, 0, 4,
         "cells a side"},
        {"a fifth layer is refused", "1 1 \"h.png\" \"c.png\" (1,1,1) 4 \"a\" (1,1,1,1) \"b\" (2,2,2,2) "
                                     "\"c\" (3,3,3,3) \"d\" (4,4,4,4) \"e\" (5,5,5,5)]",
         4, true, 4, 4, "at most 4 layers"},
    };
    std::ofstream("junk.png") << "not a png";
    // One cell more than a side may have (a 16 KB file can hold a 4096 x 4096
    // image, whose mesh would take more than a gigabyte).
    ASSERT_TRUE(GreyPNG("wide.png", COHeightMap::MaxSide + 1, 2,
                        std::vector<unsigned char>(2 * (COHeightMap::MaxSide + 1), 7)));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CORE::DrainDebugStream();
        auto map = Read(std::string(kGra) + c.tail);
        const std::string debug = CORE::DrainDebugStream();
        EXPECT_EQ(map->mSegmentsX, c.segments);
        EXPECT_EQ(map->mSegmentsZ, c.segments);
        EXPECT_EQ(map->mHeights.size(), static_cast<size_t>(c.segments * c.segments));
        EXPECT_EQ(map->mVertices.size(), static_cast<size_t>((c.segments + 1) * (c.segments + 1)));
        EXPECT_EQ(map->mCellColors.empty(), !c.colours);
        EXPECT_EQ(map->mLayers.size(), static_cast<size_t>(c.layers));
        EXPECT_EQ(map->mBlockSize, c.blockSize);
        for (const auto& v : map->mVertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        if (*c.line)
            EXPECT_NE(debug.find(c.line), std::string::npos) << debug;
        else
            EXPECT_EQ(debug, "");
        EXPECT_EQ(map->GetHeight({0.5f, 0.5f}), map->GetHeight({0.5f, 0.5f})) << "no NaN";
    }
}

TEST(HeightMapLimit, TheShippedTrackMapsAreInside)
{
    for (const char* file : {"data/textures/track/track_height.png", "data/textures/track/paint_height.png"})
    {
        std::string error;
        GRAPHICS::IMAGEFILE::SImageFile image =
            GRAPHICS::IMAGEFILE::LoadPNG((std::string(TT_RUNTIME_DIR) + "/" + file).c_str(), &error);
        EXPECT_NE(image.pixels, nullptr) << file << ": " << error;
        EXPECT_LE(image.width, COHeightMap::MaxSide) << file;
        EXPECT_LE(image.height, COHeightMap::MaxSide) << file;
        GRAPHICS::IMAGEFILE::FreeImage(image);
    }
}

// A flat map 4 x 4 cells over 8 x 8 units (2 units per cell) at height 0.
TEST(HeightMapShadow, MeshFollowsTheGridLinesItCrosses)
{
    COHeightMap map("Flat", 8, 8, 4, 4, std::vector<float>(16, 0.0f));
    COHeightMap::SShadowMesh mesh;

    // Inside one cell: the four corners only, one strip of 4 indices.
    ASSERT_TRUE(map.BuildShadowMesh({0.9f, 5, 0.9f}, 0.5f, mesh));
    EXPECT_EQ(mesh.rows, 2);
    EXPECT_EQ(mesh.columns, 2);
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1, 3}));
    // Row 0 is the smallest grid x, that is the largest local x.
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 1.4f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].z, 0.4f);
    EXPECT_FLOAT_EQ(mesh.vertices[3].x, 0.4f);
    EXPECT_FLOAT_EQ(mesh.vertices[3].z, 1.4f);
    for (const auto& v : mesh.vertices)
        EXPECT_FLOAT_EQ(v.y, 1.0f) << "one unit above the ground";
    EXPECT_EQ(mesh.texCoords[0].x, 0.0f);
    EXPECT_EQ(mesh.texCoords[0].y, 0.0f);
    EXPECT_EQ(mesh.texCoords[3].x, 1.0f);
    EXPECT_EQ(mesh.texCoords[3].y, 1.0f);

    // Across one grid line each way: 3 x 3 vertices, two strips of 6.
    ASSERT_TRUE(map.BuildShadowMesh({0, 5, 0}, 1.0f, mesh));
    EXPECT_EQ(mesh.rows, 3);
    EXPECT_EQ(mesh.columns, 3);
    EXPECT_EQ(mesh.indices.size(), 12u);
    EXPECT_FLOAT_EQ(mesh.texCoords[4].x, 0.5f);
    EXPECT_FLOAT_EQ(mesh.texCoords[4].y, 0.5f);
    EXPECT_NEAR(mesh.vertices[4].x, 0.0f, 1e-6);
    EXPECT_NEAR(mesh.vertices[4].z, 0.0f, 1e-6);

    // A square that starts exactly on a grid line adds no extra row there.
    ASSERT_TRUE(map.BuildShadowMesh({1, 5, 1}, 1.0f, mesh));
    EXPECT_EQ(mesh.rows, 2);
    EXPECT_EQ(mesh.columns, 2);

    // No shadow: no size, nonsense input, or a square larger than the map.
    EXPECT_FALSE(map.BuildShadowMesh({0, 5, 0}, 0.0f, mesh));
    EXPECT_FALSE(map.BuildShadowMesh({0, 5, 0}, -1.0f, mesh));
    EXPECT_FALSE(map.BuildShadowMesh({std::nanf(""), 5, 0}, 1.0f, mesh));
    EXPECT_FALSE(map.BuildShadowMesh({0, 5, 0}, 1e9f, mesh));
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(HeightMapShadow, CastersWithoutABodyCastNothingAndLiveOneFrame)
{
    std::unique_ptr<TIMER::CGameTimer> timer;
    if (!TIMER::CGameTimer::pWorldTimer)
        timer = std::make_unique<TIMER::CGameTimer>("World Timer");
    COHeightMap map("Flat", 8, 8, 4, 4, std::vector<float>(16, 0.0f));
    CWorldObject ball("Ball", {0, 3, 0});
    EXPECT_EQ(COHeightMap::ShadowRadius(&ball), 0.0f);
    EXPECT_EQ(COHeightMap::ShadowRadius(nullptr), 0.0f);

    TIMER::CGameTimer::pWorldTimer->Update();
    map.AddShadowCaster(&ball);
    map.AddShadowCaster(nullptr);
    map.AddShadowCaster(&ball);
    EXPECT_EQ(map.mShadowCasters.size(), 2u);
    // A frame in which the map was not drawn (hidden): its casters go.
    TIMER::CGameTimer::pWorldTimer->Update();
    map.AddShadowCaster(&ball);
    EXPECT_EQ(map.mShadowCasters.size(), 1u);
}
