#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "platform/MessageBox.h"
#include "render/GraphicsEngine.h"
#include "render/HeightMap.h"
#include "render/MiniMap.h"
#include "tests/core/CoreTestSupport.h"
#include "tools/textures/PngWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace GRAPHICS;
namespace fs = std::filesystem;

namespace
{
// The smallest window the game opens.
constexpr int W = 320, H = 240;

void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it.
    std::ofstream(path) << text;
}

struct SRGB
{
    int r, g, b;
};

SRGB Pixel(int x, int y)
{
    unsigned char p[4] = {};
    // GL counts rows from the bottom while the HUD positions count from the top, so y = 0 reads
    // row 119.
    glReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// A race level whose ground and paint maps are 64 x 64 cells over 80 x 80
// units, and whose HUD holds a black 64 x 64 minimap centred at (80, 60).
class MiniMapGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TOOLS::SPngLayout layout;
        layout.width = layout.height = 64;
        layout.colourType = PNG_COLOR_TYPE_GRAY;
        fs::create_directories("data");
        ASSERT_TRUE(TOOLS::WritePNG("data/flat.png", layout, std::vector<std::vector<unsigned char>>(64, std::vector<unsigned char>(64, 0))));
        Write("data/setup.dat", "[Data/graphics/graphicsinit.dat]\n[unused]\n[data/levels.obt]\n[Race]\n");
        Write("data/graphics/graphicsinit.dat",
              "TITLE: [Minimap test]\nRESOLUTION: [320,240]\nFULLSCREEN: [0]\n\nWIREFRAME: [0 0]\n\n"
              "SHADERS: [data/graphics/shaders.obt] 0\nRESOURCES: [data/graphics/resources.obt]\n");
        Write("data/graphics/shaders.obt", "\n");
        Write("data/graphics/resources.obt", "\n");
        Write("data/levels.obt", "[RLV [LVL [BAS \"Race\" N A] \"data/race/t.obt\" \"data/race/o.obt\" \"\" 0 ] (8 4) ]\n");
        Write("data/race/t.obt",
              "[HMP [GRA [BAS \"GroundT\" N A] \"\" (1,1,1,1) \"\" 0 0] 80 80 \"data/flat.png\" \"\" (1,1,1) 16]\n"
              "[HMP [GRA [BAS \"PaintT\" N A] \"\" (1,1,1,0) \"\" 0 1] 80 80 \"data/flat.png\" \"\" (1,1,1) 16]\n"
              "[MMP [SRF [GRA [BAS \"MapT\" N A] \"\" (0,0,0,1) \"\" 0 0] 64 64]]\n");
        Write("data/race/o.obt",
              "[GWO [BAS \"Game World\" N A] (0,0,0,1) (1,1,1,1) (0,1,0,0) \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Ground Map\" P A] (5,0,5) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"GroundT\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Paint Map\" P A] (5,0,5) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"PaintT\" \"\" \"\"]\n"
              "[HUD [BAS \"HUD\" N A]]\n"
              "\t[HOB [BAS \"MiniMap\" N A] (80,60) (0,0) (0,0) 0 0 0 (1,1) (0,0) \"MapT\" \"\"]\n");
        PLATFORM::SetMessageBoxSink([](const std::string&, const std::string&) {});
        // The X connection of a loaded Xvfb is now and then refused.
        for (int attempt = 0; attempt < 3 && !mManager; ++attempt)
        {
            mManager = new CObjectManager("data/setup.dat");
            if (!(CGraphicsEngine::sGraphics && CGraphicsEngine::sGraphics->WindowOpen()))
            {
                delete CObjectManager::sManager;
                mManager = nullptr;
            }
        }
        ASSERT_NE(mManager, nullptr);
        PumpUntilLevelLoaded(mManager);
        mLevel = dynamic_cast<MANAGER::CRaceLevel*>(mManager->mCurrentLevel);
        ASSERT_NE(mLevel, nullptr);
        ASSERT_TRUE(mLevel->IsLoaded());
        mMap = dynamic_cast<COMiniMapSurface*>(mLevel->mMiniMap);
        mPaint = dynamic_cast<COHeightMap*>(mLevel->mPaintMap);
        ASSERT_NE(mMap, nullptr);
        ASSERT_NE(mPaint, nullptr);
        ASSERT_NE(dynamic_cast<COHeightMap*>(mLevel->mGroundMap), nullptr);
        TakeDebugText();
    }
    void TearDown() override
    {
        delete CObjectManager::sManager;
        PLATFORM::SetMessageBoxSink({});
        TakeDebugText();
    }

    void DrawHUD()
    {
        // Blue appears in neither the map nor the paint, so a blue value in a sample means that
        // the minimap didn't cover that pixel.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mLevel->mHUD->Draw();
    }

    CScopedTempDir mDir{"minimap_gl"};
    // These pointers are borrowed: the manager is deleted through sManager in TearDown, and the
    // others are looked up from its level.
    CObjectManager* mManager = nullptr;
    MANAGER::CRaceLevel* mLevel = nullptr;
    COMiniMapSurface* mMap = nullptr;
    COHeightMap* mPaint = nullptr;
};
} // namespace

TEST_F(MiniMapGLTest, PaintAndBlipsLandWhereTheGridPutsThem)
{
    // Paint on the cells of the paint map's +x half (grid gx < 32): the
    // right half of the minimap.
    for (int i = 0; i <= 64; ++i)
        for (int k = 0; k <= 64; ++k)
            mPaint->SetVertexColor(i, k,
                                   i < 32 ? MATH::SVector4<float>(1, 0, 0, 1) : MATH::SVector4<float>(0, 0, 0, 0));
    // A car a quarter of the map towards +x and +z from the maps' owner.
    CWorldObject car("Car", {5 + 20, 0, 5 + 20});
    COMiniMapSurface::SBlip blip;
    blip.kind = 2;
    blip.object = &car;
    blip.colour[0] = 0;
    blip.colour[1] = 1;
    blip.colour[2] = 0;
    blip.size = 3;
    mMap->AddBlip(blip);
    DrawHUD();
    EXPECT_TRUE(mMap->Blips().empty()) << "drawn blips are consumed";

    const SRGB right = Pixel(80 + 24, 60 - 20), left = Pixel(80 - 24, 60 - 20);
    EXPECT_GT(right.r, 90) << "half-strength paint on the right";
    EXPECT_LT(right.r, 170);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(left.b, 0) << "the black picture";
    const SRGB blipPixel = Pixel(80 + 16, 60 + 16);
    EXPECT_GT(blipPixel.g, 200) << "the blip: right of and below the centre";
    EXPECT_EQ(Pixel(80 - 16, 60 - 16).g, 0);

    // A blip pushed in a frame that was not drawn is not drawn later.
    mMap->AddBlip(blip);
    TIMER::CGameTimer::pWorldTimer->Update();
    DrawHUD();
    EXPECT_LT(Pixel(80 + 16, 60 + 16).g, 50);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The paint texture ends with the paint map's grid however large the
// minimap is: on a 128 x 128 minimap over the 64-cell maps, column c shows
// vertex 64 - c at x = 80 - 64 + c, and the columns past the grid stay clear.
TEST_F(MiniMapGLTest, AMinimapLargerThanThePaintMapShowsTheGridWhereItLies)
{
    for (int i = 0; i <= 64; ++i)
        for (int k = 0; k <= 64; ++k)
            mPaint->mColors[mPaint->VertexIndex(i, k)] =
                i < 32 ? MATH::SVector4<float>(1, 0, 0, 1) : MATH::SVector4<float>(0, 0, 0, 0);
    EXPECT_TRUE(mMap->Command("width 1e30"));
    EXPECT_TRUE(mMap->Command("height 100000"));
    EXPECT_EQ(mMap->mWidth, 64.0f);
    EXPECT_EQ(mMap->mHeight, 64.0f);
    ASSERT_TRUE(mMap->Command("width 128"));
    ASSERT_TRUE(mMap->Command("height 128"));
    DrawHUD();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GT(Pixel(70, 30).r, 90) << "columns 33 to 64: painted vertices";
    EXPECT_EQ(Pixel(40, 30).r, 0) << "columns 0 to 31: clear vertices";
    EXPECT_EQ(Pixel(110, 30).r, 0) << "past the grid: nothing";
    EXPECT_EQ(Pixel(70, 80).r, 0) << "rows past the grid: nothing";
}
