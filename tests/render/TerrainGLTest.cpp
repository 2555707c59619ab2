#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "platform/MessageBox.h"
#include "render/Camera.h"
#include "render/GameWorld.h"
#include "render/GraphicsEngine.h"
#include "render/HeightMap.h"
#include "render/Model.h"
#include "render/ModelObject.h"
#include "render/ParticleSystem.h"
#include "render/ShaderProgram.h"
#include "tests/core/CoreTestSupport.h"
#include "tools/md3/Md3Writer.h"
#include "tools/textures/PngWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace GRAPHICS;
namespace fs = std::filesystem;

namespace
{
// The smallest window the game opens; offsets on the screen scale with it.
constexpr int W = 320, H = 240;

// The temporary stream is closed when the statement ends, so the file can be read as soon as this
// returns. The path needs a directory part.
void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Writes an 8 x 8 image of a single colour, so it makes no difference which texel a sample hits.
bool Solid(const std::string& path, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 8 * 8; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    return TOOLS::WriteRGBA(path, 8, 8, pixels);
}

struct SRGB
{
    int r, g, b;
};

// Takes y from the top of the window, whereas GL counts rows from the bottom: y = 0 reads row 119.
SRGB Pixel(int x, int y)
{
    unsigned char p[4] = {};
    glReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Uses the same flipped rows as Pixel. A result of 1.0 is the value DrawWorld clears to, so it
// means that nothing wrote depth there.
float Depth(int x, int y)
{
    float d = 0;
    glReadPixels(x, H - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

// A game with a window whose first level is a world seen from a camera 40
// units above the origin (screen right is +x). Tests place height maps in
// it and draw the world themselves, reading the back buffer before any swap.
class TerrainGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories("data");
        ASSERT_TRUE(Solid("data/red.png", 255, 0, 0, 255));
        ASSERT_TRUE(Solid("data/shadow.png", 0, 0, 0, 128));
        const std::string shaderFile = std::string(TT_SOURCE_DIR) + "/data/graphics/shaders/terrain.shader";
        Write("data/setup.dat", "[Data/graphics/graphicsinit.dat]\n[unused]\n[data/levels.obt]\n[Scene]\n");
        Write("data/graphics/graphicsinit.dat",
              "TITLE: [Terrain test]\nRESOLUTION: [320,240]\nFULLSCREEN: [0]\n\nWIREFRAME: [0 0]\n\n"
              "SHADERS: [data/graphics/shaders.obt] 1\nRESOURCES: [data/graphics/resources.obt]\n");
        const std::string modelShader = std::string(TT_SOURCE_DIR) + "/data/graphics/shaders/model.shader";
        Write("data/graphics/shaders.obt", "[SDR [BAS \"Splat\" N A] \"" + shaderFile + "\"]\n"
                                           "[SDR [BAS \"Paint\" N A] \"" + modelShader + "\"]\n");
        Write("data/graphics/resources.obt", "[TTR [BAS \"Red\" N A] \"data/red.png\" R]\n"
                                             "[TTR [BAS \"Shadow\" N A] \"data/shadow.png\" C]\n");
        Write("data/physicstemplates.obt", "[PHYSICS_ENGINE_TEMPLATES]\n[RIGID_BODY_TEMPLATE]\nNAME: \"Ball\"\n"
                                           "FRICTION: 0.5\n[POINT]\nPOSITION: (0,0,0)\nRADIUS: 6\nMASS: 1\n"
                                           "[END_POINT]\n[END_RIGID_BODY_TEMPLATE]\n[END_PHYSICS_ENGINE_TEMPLATES]\n");
        Write("data/levels.obt", "[LVL [BAS \"Scene\" N A] \"\" \"data/scene/o.obt\" \"\" 0 ]\n");
        Write("data/scene/cams.obt", "[CAM [BAS \"Top\" N A] (0,40,1) (0,0,0)]\n");
        Write("data/scene/o.obt",
              "[GWO [BAS \"Game World\" N A] (0.6,0.6,0.6,1) (0.6,0.6,0.6,1) (0,1,0,0) \"data/scene/cams.obt\" "
              "\"Top\"]\n");
        PLATFORM::SetMessageBoxSink([](const std::string&, const std::string&) {});
        // Under a loaded Xvfb the X connection is now and then refused; that
        // says nothing of the drawing, so the window gets a few tries.
        std::string refused;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            mManager = new CObjectManager("data/setup.dat");
            if (CGraphicsEngine::sGraphics && CGraphicsEngine::sGraphics->WindowOpen())
                break;
            refused += TakeDebugText();
            delete CObjectManager::sManager;
            mManager = nullptr;
        }
        ASSERT_NE(mManager, nullptr) << refused;
        PumpUntilLevelLoaded(mManager);
        ASSERT_TRUE(mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded());
        mWorld = dynamic_cast<CGameWorld*>(mManager->mCurrentLevel->mGameWorld);
        ASSERT_NE(mWorld, nullptr);
        mCamera = mWorld->Camera();
        ASSERT_NE(mCamera, nullptr);
        const std::string startup = TakeDebugText();
        ASSERT_EQ(startup.find("No shader support"), std::string::npos) << startup;
    }
    void TearDown() override
    {
        delete CObjectManager::sManager;
        PLATFORM::SetMessageBoxSink({});
        TakeDebugText();
    }

    // A height map read from its block, as the graphics object of a new world
    // object at `position` in the world.
    COHeightMap* Place(const std::string& block, MATH::SVector3<float> position = {0, 0, 0})
    {
        std::istringstream in(block);
        auto* map = new COHeightMap(in);
        auto* owner = new CWorldObject("Owner", position);
        // The map is hung on its owner before the owner enters the world. Tests keep only a
        // borrowed pointer and never delete the map.
        owner->LinkNewChildren(map);
        mWorld->LinkNewChildren(owner);
        return map;
    }

    // Clears to black and draws one frame without swapping, so a colour channel of 0 means that
    // nothing was drawn there.
    void DrawWorld()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        // glClear obeys the depth mask: with writes left off by an earlier draw, the old depth
        // values would survive the clear.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mWorld->Draw();
    }

    // Built before SetUp writes its files and destroyed after TearDown has deleted the manager.
    CScopedTempDir mDir{"terrain_gl"};
    CObjectManager* mManager = nullptr;
    CGameWorld* mWorld = nullptr;
    CCamera* mCamera = nullptr;
};

// 32 x 32 flat cells over 64 x 64 units, in 16 blocks of 8 x 8.
const char* kFlatGreen = "[HMP [GRA [BAS \"Ground\" N A] \"\" (0,1,0,1) \"\" 1 0] 64 64 \"\" \"\" (1,1,1) 8]";

// Writes an all-zero 32 x 32 height image and returns a block that refers to it. The closing
// bracket is left out so that callers can append texture layers before adding it.
std::string FlatImageBlock(const std::string& gra, int blockSize)
{
    std::vector<unsigned char> grey(32 * 32, 0);
    TOOLS::SPngLayout layout;
    layout.width = layout.height = 32;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    std::vector<std::vector<unsigned char>> rows(32, std::vector<unsigned char>(32, 0));
    EXPECT_TRUE(TOOLS::WritePNG("flat.png", layout, rows));
    return "[HMP " + gra + " 64 64 \"flat.png\" \"\" (1,1,1) " + std::to_string(blockSize);
}
} // namespace

TEST_F(TerrainGLTest, SeenFromAboveWithFaceCullingAndOnlyVisibleBlocksDrawn)
{
    COHeightMap* map = Place(FlatImageBlock("[GRA [BAS \"Ground\" N A] \"\" (0,1,0,1) \"\" 0 0]", 8) + "]");
    // 32 cells a side in blocks of 8 give 4 x 4 = 16 blocks, each 16 units wide.
    ASSERT_EQ(map->BlockCount(), 16);
    // With back faces culled, triangles wound the wrong way would leave the centre black, so the
    // green pixel also proves the winding.
    ASSERT_TRUE(mWorld->mCulling);
    DrawWorld();
    const SRGB centre = Pixel(W / 2, H / 2);
    EXPECT_GT(centre.g, 80) << "the top faces face the camera";
    EXPECT_LT(centre.r, 30);
    EXPECT_GT(map->mBlocksDrawn, 0);

    // Close over one corner, looking outwards: most blocks lie behind.
    mCamera->SetPosition({-28, 3, -28});
    mCamera->SetViewPoint({-40, 0, -40});
    DrawWorld();
    EXPECT_GT(map->mBlocksDrawn, 0);
    // Fewer than half of the 16 blocks; without a visibility test the count would be 16.
    EXPECT_LT(map->mBlocksDrawn, 8);

    // Looking up: nothing of the map is drawn, and none of it shows.
    mCamera->SetPosition({0, 10, 0});
    mCamera->SetViewPoint({0, 50, 1});
    DrawWorld();
    EXPECT_EQ(map->mBlocksDrawn, 0);
    const SRGB sky = Pixel(W / 2, H / 2);
    EXPECT_EQ(sky.g, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainGLTest, DisplayListsAreCompiledOnceAndFreedAfterARebuild)
{
    COHeightMap* map = Place(kFlatGreen);
    DrawWorld();
    // Blocks get a list when they are first drawn, so the names that are not 0 must be as many as
    // the blocks drawn.
    std::vector<unsigned int> compiled;
    for (unsigned int list : map->mDisplayLists)
        if (list != 0)
            compiled.push_back(list);
    ASSERT_EQ(static_cast<int>(compiled.size()), map->mBlocksDrawn);
    ASSERT_FALSE(compiled.empty());

    // Compiled blocks keep what they were compiled with.
    for (auto& c : map->mColors)
        c = MATH::SVector4<float>(1, 0, 0, 1);
    DrawWorld();
    EXPECT_GT(Pixel(W / 2, H / 2).g, 80);
    EXPECT_LT(Pixel(W / 2, H / 2).r, 30);

    // A rebuild hands the old names to the next draw, which frees them.
    EXPECT_TRUE(map->Command("scale 1 1 1"));
    for (unsigned int list : map->mDisplayLists)
        EXPECT_EQ(list, 0u);
    // The command only sets the names aside; until the next draw the lists still exist in GL.
    EXPECT_EQ(map->mStaleDisplayLists.size(), compiled.size());
    DrawWorld();
    // Holds only while the new lists get other names than the freed ones, since glIsList knows a
    // list by its number alone.
    for (unsigned int list : compiled)
        EXPECT_FALSE(glIsList(list)) << list;
    EXPECT_TRUE(map->mStaleDisplayLists.empty());
    EXPECT_GT(Pixel(W / 2, H / 2).r, 80) << "the new lists show the new colours";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainGLTest, PaintLayerWritesDepthOnlyWhereItsAlphaExceedsThreshold)
{
    COHeightMap* paint = Place(FlatImageBlock("[GRA [BAS \"Paint\" N A] \"\" (1,0,0,1) \"\" 0 1]", 8) + "]");
    // Paint of alpha 0.8 on the +x half, 0.2 on the -x half.
    for (size_t v = 0; v < paint->mColors.size(); ++v)
        paint->mColors[v] = MATH::SVector4<float>(1, 0, 0, paint->mVertices[v].x > 0 ? 0.8f : 0.2f);
    DrawWorld();
    const int right = W / 2 + W / 4, left = W / 2 - W / 4;
    EXPECT_LT(Depth(right, H / 2), 1.0f) << "alpha above 0.3 writes depth";
    EXPECT_GT(Pixel(right, H / 2).r, 60);
    EXPECT_EQ(Depth(left, H / 2), 1.0f) << "alpha below 0.3 writes neither depth nor colour";
    EXPECT_EQ(Pixel(left, H / 2).r, 0);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites) << "the world restores depth writes after its transparent pass";
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The paint layer as the race paints it: vertex colours written through the
// map between frames show in the next frame, and only the changed vertices
// travel to GL again.
TEST_F(TerrainGLTest, PaintWrittenBetweenFramesShowsAndOnlyItsVerticesAreSent)
{
    COHeightMap* paint = Place(FlatImageBlock("[GRA [BAS \"Paint\" N A] \"\" (1,0,0,0) \"\" 0 1]", 8) + "]");
    DrawWorld();
    ASSERT_NE(paint->mBuffers, nullptr);
    EXPECT_EQ(Pixel(W / 2, H / 2).r, 0) << "clear paint shows nothing";
    EXPECT_EQ(paint->mBuffers->VerticesSent(), 0u) << "clear blocks are not even sent";

    // A patch of paint round the middle of the map (vertex 16, 16), in the
    // corners of four 9 x 9-vertex blocks.
    auto patch = [&](float red, float alpha) {
        for (int i = 14; i <= 18; ++i)
            for (int k = 14; k <= 18; ++k)
                paint->SetVertexColor(i, k, MATH::SVector4<float>(red, 0, 0, alpha));
    };
    patch(1.0f, 0.9f);
    DrawWorld();
    EXPECT_GT(Pixel(W / 2, H / 2).r, 60);
    const std::uint64_t filled = paint->mBuffers->VerticesSent();
    EXPECT_EQ(filled, 4u * 81u) << "the four blocks, once";

    patch(0.5f, 0.9f);
    DrawWorld();
    const std::uint64_t sent = paint->mBuffers->VerticesSent() - filled;
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, 4u * 81u / 2) << "only the changed corners again";
    const int dimmer = Pixel(W / 2, H / 2).r;
    EXPECT_GT(dimmer, 20);

    DrawWorld();
    EXPECT_EQ(paint->mBuffers->VerticesSent() - filled, sent) << "an unchanged frame sends nothing";
    patch(1.0f, 0.0f);
    DrawWorld();
    EXPECT_EQ(Pixel(W / 2, H / 2).r, 0) << "paint taken away is gone";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainGLTest, BlobShadowsLieUnderTheirCastersForOneFrame)
{
    COHeightMap* map = Place(kFlatGreen);
    ASSERT_NE(map->mShadowTexture, nullptr);
    DrawWorld();
    const SRGB lit = Pixel(W / 2, H / 2);

    auto* ball = new CWorldObject("Ball", {0, 5, 0});
    ball->SetPhysicsObject("Ball");
    ASSERT_GT(COHeightMap::ShadowRadius(ball), 0.0f);
    mWorld->LinkNewChildren(ball);
    auto* buried = new CWorldObject("Buried", {20, -5, 0});
    buried->SetPhysicsObject("Ball");
    mWorld->LinkNewChildren(buried);

    map->AddShadowCaster(ball);
    map->AddShadowCaster(buried);
    DrawWorld();
    EXPECT_TRUE(map->mShadowCasters.empty());
    const SRGB shaded = Pixel(W / 2, H / 2);
    EXPECT_LT(shaded.g, lit.g * 3 / 4) << "half-dark blob under the ball";
    const int buriedX = W / 2 + W / 4; // x = 20 at the ground is right of the centre
    EXPECT_EQ(Pixel(buriedX, H / 2).g, lit.g) << "a caster below the ground casts nothing";
    EXPECT_EQ(Pixel(W / 2 - W / 4, H / 2).g, lit.g);

    DrawWorld();
    EXPECT_EQ(Pixel(W / 2, H / 2).g, lit.g) << "casters must register every frame";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainGLTest, SplatLayersBindTheirTexturesAndLeaveUnitsClean)
{
    ASSERT_TRUE(CGraphicsEngine::sGraphics->mShadersEnabled);
    // The second layer names a texture that does not exist. The layer must still count, so that a
    // missing image does not shift the others.
    COHeightMap* map = Place(FlatImageBlock("[GRA [BAS \"Splat\" N A] \"Splat\" (1,1,1,1) \"\" 0 0]", 8) +
                             " \"Red\" (0,0,0,255) \"NoSuchTexture\" (1,1,1,255)]");
    ASSERT_NE(map->mShader, nullptr);
    ASSERT_NE(map->mShader->GetProgram(), 0u) << map->mShader->GetLog();
    ASSERT_EQ(map->mLayers.size(), 2u);
    DrawWorld();
    const SRGB c = Pixel(W / 2, H / 2);
    EXPECT_GT(c.r, 60) << "every cell is layer 0: the red texture";
    EXPECT_LT(c.g, 20);
    // A texture left on one of these units could leak into whatever is drawn next. Starting from
    // -1 keeps a query that wrote nothing from passing as 0.
    for (int unit = 1; unit <= 3; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    GLint active = 0, program = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(program, 0);
    const GLint weights = map->mShader->GetAttribLocation("texComponents");
    // The weights must sit at the fixed location the drawing code uses, not at one the linker
    // happened to pick.
    ASSERT_EQ(weights, GLint(CRShaderProgram::TerrainWeightsAttribute));
    GLint enabled = 1;
    glGetVertexAttribiv(static_cast<GLuint>(weights), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    // An array left enabled would be read by the next draw call too, with a pointer that belongs
    // to this map.
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // With shaders off the same map draws with its vertex colours (white).
    CGraphicsEngine::sGraphics->mShadersEnabled = false;
    DrawWorld();
    const SRGB plain = Pixel(W / 2, H / 2);
    // Green tells the two ways of drawing apart: the red layer stays below 20, the white vertex
    // colour goes above 60.
    EXPECT_GT(plain.g, 60);
    CGraphicsEngine::sGraphics->mShadersEnabled = true;
}

namespace
{
// A 20 x 20 square facing up at the owner's height.
std::unique_ptr<CRModel> Square()
{
    TOOLS::SMd3Mesh m;
    m.name = "square";
    m.vertices = {{-10, 0, 10, 0, 0}, {10, 0, 10, 1, 0}, {10, 0, -10, 1, 1}, {-10, 0, -10, 0, 1}};
    // Seen from above, both triangles list their corners clockwise. Changing the order would turn
    // the square over.
    m.triangles = {0, 2, 1, 0, 3, 2};
    auto model = std::make_unique<CRModel>("Square", "");
    EXPECT_TRUE(model->LoadBytes(TOOLS::EncodeMd3(m)));
    return model;
}

CRShaderProgram* Program(const std::string& name)
{
    // An unknown name and an object of another type both end as null, so callers have to check the
    // result.
    return dynamic_cast<CRShaderProgram*>(CGraphicsEngine::sGraphics->mShaders->FindChild(name));
}
} // namespace

TEST_F(TerrainGLTest, ModelSplashesShowThroughThePaintShaderAndFade)
{
    // The test owns the mesh and the model gets a raw pointer, so the mesh must outlive every draw
    // in this test.
    auto mesh = Square();
    auto* model = new COModel("Model", mesh.get());
    model->mShader = Program("Paint");
    ASSERT_NE(model->mShader, nullptr);
    ASSERT_NE(model->mShader->GetProgram(), 0u) << model->mShader->GetLog();
    auto* owner = new CWorldObject("Owner", {0, 0, 0});
    owner->LinkNewChildren(model);
    mWorld->LinkNewChildren(owner);

    DrawWorld();
    // Taken before any splash colour is set, so the red measured later can come only from the
    // splash.
    const SRGB bare = Pixel(W / 2, H / 2);
    EXPECT_LT(bare.r, 30) << "no texture and no splash";
    for (auto& c : model->mVertexColors)
        c = MATH::SVector4<float>(1, 0, 0, 1);
    DrawWorld();
    // No level paint map: the grain texture binds none and the splash shows
    // at its base strength.
    const SRGB splashed = Pixel(W / 2, H / 2);
    EXPECT_GT(splashed.r, 100);
    EXPECT_LT(splashed.g, 30);
    GLint bound = -1;
    // The binding belongs to the active unit, so unit 1 is selected for the query and unit 0
    // restored for the draws that follow.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(bound, 0);
    // Splash colours travel as a vertex array; left enabled, it would override the current colour
    // of later draws.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    // Without shaders the splash colours play no part.
    CGraphicsEngine::sGraphics->mShadersEnabled = false;
    // The red splash colours are still set. A blue pixel with little red shows that the plain path
    // ignores them.
    const float blue[4] = {0, 0, 1, 1};
    model->SetColor(blue);
    DrawWorld();
    const SRGB plain = Pixel(W / 2, H / 2);
    EXPECT_GT(plain.b, 60);
    EXPECT_LT(plain.r, 30);
    CGraphicsEngine::sGraphics->mShadersEnabled = true;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TerrainGLTest, ParticlesDrawAsSpritesInTheirOwnersFrame)
{
    auto* system = new COParticleSystem("Spray");
    auto* owner = new CWorldObject("Owner", {10, 0, 0});
    owner->LinkNewChildren(system);
    mWorld->LinkNewChildren(owner);

    // No particles: neither colour nor texture is applied.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    system->Draw();
    float current[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[1], 0.5f);

    const float green[4] = {0, 1, 0, 1};
    system->AddParticle({-10, 0, 0}, {0, 0, 0}, green, 30.0f, 1.0); // at the world's origin
    system->AddParticle({0, 0, 0}, {0, 0, 0}, green, 2.0f, 1.0);    // drawn with the first one's size
    DrawWorld();
    const SRGB centre = Pixel(W / 2, H / 2);
    EXPECT_GT(centre.g, 150);
    // The second particle sits 10 units right of the centre, as big as the first.
    int greenPixels = 0;
    for (int x = W / 2 + W / 16; x < W; ++x)
        if (Pixel(x, H / 2).g > 150)
            ++greenPixels;
    EXPECT_GT(greenPixels, 8);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A car thrown far off (a console line, a host's shot at 3e38) takes its
// spray out of every view: the frame draws nothing of it and points GL at
// no array.
TEST_F(TerrainGLTest, ParticlesAllOutOfViewDrawNothing)
{
    auto* system = new COParticleSystem("Spray");
    auto* owner = new CWorldObject("Owner", {0, 1e30f, 0});
    owner->LinkNewChildren(system);
    mWorld->LinkNewChildren(owner);
    const float green[4] = {0, 1, 0, 1};
    system->AddParticle({0, 0, 0}, {0, 0, 0}, green, 30.0f, 1.0);
    system->AddParticle({3e38f, 0, 0}, {0, 0, 0}, green, 30.0f, 1.0);

    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    DrawWorld();
    EXPECT_LT(Pixel(W / 2, H / 2).g, 30);
    void* vertices = &vertices;
    void* colours = &colours;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertices);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &colours);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(colours, nullptr) << "an offset into an array that is not there";
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
