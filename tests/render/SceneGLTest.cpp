/*
 * Draws surfaces, sky boxes, text, textures, spheres, billboards and blurred worlds into a real GL
 * window and judges them by pixels, GL state and debug text. The fixture writes PNGs, resource
 * blocks and a camera file into a temporary directory, then starts the engine on them. A test
 * builds its objects from block text or in code, clears, draws and reads the result back. The
 * engine hangs under a root object deleted in TearDown, so objects local to a test body go first,
 * while the GL context still exists. The debug stream is shared by everything that logs, so it is
 * drained before a reply is checked.
 */
#include "core/DebugStream.h"
#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "core/ObjectFile.h"
#include "platform/MessageBox.h"
#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/GameWorld.h"
#include "render/GraphicsEngine.h"
#include "render/HUD.h"
#include "render/Skybox.h"
#include "render/Surface.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "tests/core/CoreTestSupport.h"
#include "tools/textures/PngWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <sstream>
#include <chrono>
#include <thread>

using namespace GRAPHICS;
namespace fs = std::filesystem;

namespace
{
// Written into the init file as the resolution, and used by Pixel and the blur checks, so window
// and expectations change together.
constexpr int W = 320, H = 240;

struct SRGB
{
    int r, g, b;
};

// Six distinct face colours, in the sky box's face order.
const SRGB kFaces[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// The first h / 2 rows get `top`, the rest `bottom`: with h = 16, rows 0 to 7 and 8 to 15. Passing
// one colour twice gives a plain image.
bool SolidPNG(const std::string& path, int w, int h, SRGB top, SRGB bottom, int alpha = 255)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const SRGB c = y < h / 2 ? top : bottom;
            pixels.insert(pixels.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b), static_cast<unsigned char>(alpha)});
        }
    return TOOLS::WriteRGBA(path, w, h, pixels);
}

// Moves the view, then draws its children (stands in for a HUD object).
class CPlace : public CBaseObject
{
public:
    CPlace(float x, float y) : CBaseObject("Place"), mX(x), mY(y) {}
    void Draw() override
    {
        // The push and pop keep the shift to this object's own children; without them a sibling
        // drawn later would be moved as well.
        glPushMatrix();
        glTranslatef(mX, mY, 0);
        CBaseObject::Draw();
        glPopMatrix();
    }
    float mX, mY;
};

// Records the state the HUD draws its objects in.
class CStateProbe : public CBaseObject
{
public:
    CStateProbe() : CBaseObject("Probe") {}
    void Draw() override
    {
        mBlend = glIsEnabled(GL_BLEND);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mDepthWrites);
        mDepthTest = glIsEnabled(GL_DEPTH_TEST);
    }
    // The defaults are the opposite of what the HUD has to set up, so a probe whose Draw never ran
    // fails the test instead of passing by accident.
    bool mBlend = false, mDepthTest = true;
    GLboolean mDepthWrites = GL_TRUE;
};

// Gives every test its own window, engine and data directory. A failed ASSERT in SetUp skips the
// test body but still runs TearDown, so the pointers start out null and TearDown copes with a
// half-finished set-up.
class SceneGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first: everything below is written to relative paths under data/, and an
        // ofstream creates no directories.
        mTemp.emplace("scene_gl", std::initializer_list<const char*>{"data/graphics"});
        const char* faceNames[6] = {"north", "south", "down", "up", "west", "east"};
        std::ofstream resources("data/graphics/resources.obt");
        for (int i = 0; i < 6; ++i)
        {
            ASSERT_TRUE(SolidPNG(std::string("data/") + faceNames[i] + ".png", 8, 8, kFaces[i], kFaces[i]));
            resources << "[TTR [BAS \"Sky" << faceNames[i] << "\" N A] \"data/" << faceNames[i] << ".png\" C]\n";
        }
        ASSERT_TRUE(SolidPNG("data/updown.png", 16, 16, {255, 0, 0}, {0, 0, 255}));
        resources << "[TTR [BAS \"UpDown\" N A] \"data/updown.png\" C]\n"
                     "[FNT [BAS \"MainFont\" N A] \"DejaVu Sans\" 24]\n"
                     "[BLB [BAS \"Flare\" N A] \"data/updown.png\"]\n";
        // Closed by hand because the stream lives until SetUp ends, and text still in its buffer
        // would be missing when the engine reads the file. The temporaries below close at the end
        // of their own statement.
        resources.close();
        std::ofstream("data/graphics/graphicsinit.dat")
            << "TITLE: [Scene test]\nRESOLUTION: [" << W << "," << H << "]\nFULLSCREEN: [0]\n\n"
            << "WIREFRAME: [0 0]\n\nSHADERS: [data/graphics/shaders.obt] 0\n"
            << "RESOURCES: [data/graphics/resources.obt]\n";
        // The eye sits at the origin, so a view point set by a test is also the direction of view.
        std::ofstream("data/cameras.obt") << "[CAM [BAS \"Eye\" N A] (0,0,0) (0,0,-1)]\n";
        // Collects message box text instead of showing it, to explain a window that would not
        // open. The lambda holds `this`, so TearDown must remove it before the fixture goes.
        PLATFORM::SetMessageBoxSink([this](const std::string& text, const std::string&) { mBoxes += text + "\n"; });
        mRoot = new CBaseObject("System", OBJECT_TYPE_MANAGER);
        // An X server that resets after its last client left refuses
        // connections for a moment; the next window then tries again.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            mEngine = new CGraphicsEngine("data/graphics/graphicsinit.dat", nullptr);
            if (mEngine->WindowOpen())
                break;
            // The pointer is cleared along with the delete, so after twenty failures (about one
            // second of waiting) the assertion below sees null and not a dead engine.
            delete mEngine;
            mEngine = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_NE(mEngine, nullptr) << mBoxes;
        // From here on the root owns the engine; mEngine is only a shortcut to it and must not be
        // deleted separately.
        mRoot->LinkNewChildren(mEngine);
        CORE::DrainDebugStream();
    }

    void TearDown() override
    {
        // The root goes first, taking the engine with it while the message sink and the data
        // directory are still in place. It is null if SetUp stopped early, which delete accepts.
        delete mRoot;
        PLATFORM::SetMessageBoxSink({});
        mTemp.reset();
        CORE::DrainDebugStream();
    }

    // Pixel at window coordinates measured from the top left.
    static SRGB Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        // GL counts rows from the bottom, so the row is flipped: y = 0 reads row 239 and y = 60
        // reads row 179.
        glReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    // Black is what the "nothing drawn" checks compare with. Depth is wiped as well, since values
    // left by an earlier frame could hide the next one; glClear does this only while depth writes
    // are on.
    static void Clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Builds a world that belongs to no level, seen from "Eye". Extra children are given as block
    // text and become part of the world, and the caller owns the whole.
    std::unique_ptr<CGameWorld> World(const std::string& extraChildren = "")
    {
        std::istringstream in("[GWO [BAS \"Game World\" N A] (1,1,1,1) (1,1,1,1) (0,1,0,0) \"data/cameras.obt\" \"Eye\"]");
        auto world = std::make_unique<CGameWorld>(in);
        if (!extraChildren.empty())
        {
            std::istringstream children(extraChildren);
            world->LinkNewChildren(MANAGER::LoadObjectText(children));
        }
        return world;
    }

    // The cast turns a resource of another class into null, so a result must be checked before it
    // is used.
    template <class T>
    T* Resource(const std::string& name)
    {
        return dynamic_cast<T*>(mEngine->mResources->FindChild(name));
    }

    // Optional so that SetUp can create the directory and TearDown can drop it at a chosen point,
    // after the engine is gone.
    std::optional<CScopedTempDir> mTemp;
    std::string mBoxes;
    CBaseObject* mRoot = nullptr;
    CGraphicsEngine* mEngine = nullptr;
};

// Allows each channel to be off by 8 of 255, for rounding in lighting and filtering. It is a macro
// so that a failure names the line of the test; p_ makes sure the pixel is read once for all three
// channels, and the do-while makes it a single statement.
#define EXPECT_RGB(pixel, R, G, B)                                                                                  \
    do                                                                                                              \
    {                                                                                                               \
        const SRGB p_ = (pixel);                                                                                    \
        EXPECT_NEAR(p_.r, R, 8);                                                                                    \
        EXPECT_NEAR(p_.g, G, 8);                                                                                    \
        EXPECT_NEAR(p_.b, B, 8);                                                                                    \
    } while (0)
} // namespace

// The place at (100, 80) is the centre of the 40 x 60 quad, which therefore covers x 80 to 120 and
// y 50 to 110. The probes at y = 45 and x = 125 lie 5 pixels outside it.
TEST_F(SceneGLTest, SurfaceImageIsUprightAtItsPlaceUnderTheHUD)
{
    std::istringstream hudBlock("[HUD [BAS \"HUD\" N A]]");
    CHUD hud(hudBlock);
    auto* place = new CPlace(100, 80);
    hud.LinkNewChildren(place);
    auto* probe = new CStateProbe;
    hud.LinkNewChildren(probe);
    auto* surface = new COSurface("Image", 40, 60);
    ASSERT_TRUE(surface->SetTexture("UpDown"));
    place->LinkNewChildren(surface);

    Clear();
    // A scene depth nearer than anything: the overlay still lies on top.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The clear value stays in GL until it is changed; left at 0, every later depth clear would
    // again put the nearest possible depth everywhere.
    glClearDepth(1.0);
    // Switched on for two reasons: against a depth of 0 the quad would be rejected if the HUD left
    // the test on, and the check after the draw needs something to be restored.
    glEnable(GL_DEPTH_TEST);
    hud.Draw();

    EXPECT_RGB(Pixel(100, 60), 255, 0, 0);  // upper half of the image: its first rows
    EXPECT_RGB(Pixel(100, 100), 0, 0, 255); // lower half
    EXPECT_RGB(Pixel(100, 45), 0, 0, 0);    // above the 60-pixel-high quad
    EXPECT_RGB(Pixel(125, 80), 0, 0, 0);    // right of the 40-pixel-wide quad
    // Every HUD object draws blended, without depth test or depth writes.
    EXPECT_TRUE(probe->mBlend);
    EXPECT_EQ(probe->mDepthWrites, GL_FALSE);
    EXPECT_FALSE(probe->mDepthTest);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)); // restored
    // Lighting, texturing and the transparent-pass flag are checked too, because whatever is drawn
    // after the HUD would inherit them.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(mEngine->mTransparentPass);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGLTest, AllSixSkyFacesAreSeenFromInside)
{
    std::string faces;
    // The box takes its textures by position, so this order has to match kFaces and the directions
    // below: "Skynorth" is first, red, and seen along -z.
    for (const char* n : {"north", "south", "down", "up", "west", "east"})
        faces += std::string(" \"Sky") + n + "\"";
    auto world = World("[SKY [BAS \"Sky\" N A] 100" + faces + "]\n");
    auto* camera = world->Camera();
    ASSERT_NE(camera, nullptr);
    // The 0.001 keeps the views down and up from being exactly vertical, where a look-at with y as
    // its up axis finds no sideways direction.
    const CCamera::SVector3 directions[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0.001f}, {0, 1, 0.001f}, {-1, 0, 0},
                                             {1, 0, 0}};
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        camera->mViewPoint = directions[f];
        Clear();
        world->Draw();
        // The centre pixel lies on the view direction itself, so it shows the face looked at
        // whatever the field of view.
        EXPECT_RGB(Pixel(W / 2, H / 2), kFaces[f].r, kFaces[f].g, kFaces[f].b);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A face whose texture is missing is skipped: the background shows.
    auto* sky = dynamic_cast<CSkybox*>(world->FindChild("Sky"));
    ASSERT_NE(sky, nullptr);
    sky->mFaces[0] = nullptr;
    camera->mViewPoint = directions[0];
    Clear();
    world->Draw();
    EXPECT_RGB(Pixel(W / 2, H / 2), 0, 0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGLTest, TextIsDrawnInTheCurrentColourAndOddBytesAreSkipped)
{
    auto* font = Resource<CRFont>("MainFont");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->mLists, 0u);
    EXPECT_GT(font->Advance('W'), 0);

    COText text("Label", font);
    // Two rows of "HI" with bytes mixed in that must not be drawn. Where char is signed, 0xE9 is
    // -23, so it would be a bad index if used as it stands.
    text.mText = std::string("HI\r\n") + char(0xE9) + "HI" + char(0x01);
    text.mColor = MATH::SVector4<float>(0, 1, 0, 1);
    // The width is the sum over both rows, not the wider of them: four letters count, while the
    // line break, 0xE9 and 0x01 add nothing.
    EXPECT_EQ(text.GetTextWidth(), 2u * static_cast<unsigned>(font->Advance('H') + font->Advance('I')));

    Clear();
    // The text is drawn without a HUD around it, so the test sets the pixel view itself. Lighting
    // must be off, or GL would replace the text colour by the lit material.
    mEngine->SetOrthographicView();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    text.Draw();
    int green = 0, other = 0, firstRow = 0, secondRow = 0;
    std::vector<unsigned char> pixels(W * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const unsigned char* p = &pixels[(y * W + x) * 4];
            // An exact match on purpose: a pixel that is neither pure green nor black lands in
            // `other`, which must stay 0, so a blended edge or a wrong colour is caught.
            if (p[0] == 0 && p[1] == 255 && p[2] == 0)
            {
                ++green;
                // Rows come bottom first. Row 239 is top 0 and counts for the first line of text;
                // row 215 is top 24, one font size down, and counts for the second.
                const int top = H - 1 - y;
                (top < 24 ? firstRow : secondRow)++;
            }
            else if (p[0] || p[1] || p[2])
                ++other;
        }
    EXPECT_GT(firstRow, 20);
    EXPECT_GT(secondRow, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Without a font nothing is drawn and nothing measured.
    COText orphan("Orphan", nullptr);
    orphan.mText = "HI";
    Clear();
    orphan.Draw();
    EXPECT_EQ(orphan.GetTextWidth(), 0u);
    // (5, 12) lies within the area of the first text row, at its left end.
    EXPECT_RGB(Pixel(5, 12), 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

TEST_F(SceneGLTest, TextureBlocksWrapLettersFailuresAndClones)
{
    std::istringstream in("[TTR [BAS \"T\" N A] \"data/updown.png\" C R]");
    CRTexture texture(in);
    EXPECT_EQ(texture.mWidth, 16);
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, texture.mGLName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // The R at the end of the block asks for repeat; the wrap mode is read back from GL, not from
    // the object.
    EXPECT_EQ(wrap, GL_REPEAT);

    // A mixed-case extension or a missing file gives an empty texture that
    // is still there to be found.
    fs::copy_file("data/updown.png", "data/mixed.Png");
    // Empties the stream so that the search below can only find what the two failed loads wrote.
    CORE::DrainDebugStream();
    CRTexture mixed("Mixed", "data/mixed.Png");
    EXPECT_EQ(mixed.mWidth, 0);
    EXPECT_EQ(mixed.mHeight, 0);
    CRTexture missing("Missing", "data/none.png");
    EXPECT_EQ(missing.mWidth, 0);
    EXPECT_NE(CORE::DrainDebugStream().find("data/none.png"), std::string::npos);

    // Graphics objects point at textures, so "delete" is refused.
    EXPECT_TRUE(texture.Command("delete"));
    EXPECT_FALSE(texture.IsDead());
    // Holds if the font turns the command down and also if it accepts it without effect; it fails
    // only when the command succeeds and the font is dead.
    EXPECT_FALSE(Resource<CRFont>("MainFont")->Command("delete") && Resource<CRFont>("MainFont")->IsDead());

    // A clone shares the GL texture and leaves it alive when it goes.
    CBaseObject* clone = texture.Clone();
    EXPECT_EQ(dynamic_cast<CRTexture*>(clone)->mGLName, texture.mGLName);
    delete clone;
    EXPECT_TRUE(glIsTexture(texture.mGLName));

    // A grey PNG uploads as luminance.
    TOOLS::SPngLayout grey{2, 2, PNG_COLOR_TYPE_GRAY, 8, {}, {}, false};
    ASSERT_TRUE(TOOLS::WritePNG("data/grey.png", grey, {{10, 20}, {30, 40}}));
    CRTexture luminance("Grey", "data/grey.png");
    glBindTexture(GL_TEXTURE_2D, luminance.mGLName);
    GLint size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &size);
    // GL reports 0 luminance bits for an RGB or RGBA texture. The exact number is the driver's
    // choice, so anything above 0 will do.
    EXPECT_GT(size, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGLTest, SkinPaintsTransparentPartsInTheTeamColour)
{
    // Left column clear, right column opaque grey, one half-transparent row.
    std::vector<unsigned char> pixels = {0, 0, 0, 0, 50, 50, 50, 255, 200, 200, 200, 128, 50, 50, 50, 255};
    ASSERT_TRUE(TOOLS::WriteRGBA("data/skin.png", 2, 2, pixels));
    std::istringstream in("[CSK (1,0,0) [TTR [BAS \"RedRacerSkin\" N A] \"data/skin.png\" R]]");
    CRColoredSkin skin(in);
    // The name comes from the texture block nested inside the skin block.
    EXPECT_EQ(skin.mName, "RedRacerSkin");
    EXPECT_FLOAT_EQ(skin.mColor[0], 1.0f);
    std::vector<unsigned char> back(16);
    glBindTexture(GL_TEXTURE_2D, skin.mGLName);
    // Reads the texture itself and not the screen, so no filtering or lighting gets in between and
    // the bytes can be compared exactly. 2 x 2 x 4 gives the 16 bytes.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    // The paint shows through by 1 - alpha. For the pixel of grey 200 and alpha 128, red is 200 x
    // 128 / 255 + 255 x 127 / 255 = 227 and green and blue are 100; its alpha stays 128. The clear
    // pixel becomes opaque red, and the opaque ones are unchanged.
    const std::vector<unsigned char> expected = {255, 0, 0, 255, 50, 50, 50, 255, 227, 100, 100, 128, 50, 50, 50, 255};
    EXPECT_EQ(back, expected);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGLTest, WorldWithoutCameraBillboardWithoutWorldAndBlurSizes)
{
    // The camera file holds only "Eye", so the name "None" leaves the world without a camera.
    std::istringstream in("[GWO [BAS \"Game World\" N A] (1,1,1,1) (1,1,1,1) (0,1,0,0) \"data/cameras.obt\" \"None\"]");
    CGameWorld world(in);
    EXPECT_EQ(world.Camera(), nullptr);
    Clear();
    world.Draw();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(world.mModelview.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // No current level, so no world's view to face: nothing is drawn.
    auto* billboard = Resource<CRBillboard>("Flare");
    ASSERT_NE(billboard, nullptr);
    Clear();
    billboard->DrawAt(MATH::SVector3<float>(0, 0, -5), 4.0f);
    EXPECT_RGB(Pixel(W / 2, H / 2), 0, 0, 0);

    // The blur size is capped at the GL maximum and at the viewport.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_TRUE(world.SetBlurResolution(maxSize * 4));
    EXPECT_EQ(world.mBlurResolution, maxSize);
    EXPECT_TRUE(world.mMotionBlur);
    // A negative size is refused and the earlier setting kept, as the next line checks.
    EXPECT_FALSE(world.SetBlurResolution(-1));
    EXPECT_EQ(world.mBlurResolution, maxSize);
    Clear();
    world.Draw(); // first blurred frame
    world.Draw(); // with the trail
    // Two limits apply at different times: mBlurResolution keeps the wish, capped at the GL
    // maximum, while the texture made during the draw must also fit the 240-pixel-high viewport.
    EXPECT_LE(world.mBlurTextureSize, H);
    EXPECT_GT(world.mBlurTextureSize, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // 0 is a valid size for the command and switches the blur off.
    EXPECT_TRUE(world.Command("blurresolution 0"));
    EXPECT_FALSE(world.mMotionBlur);
}

TEST_F(SceneGLTest, GraphicsObjectLookupsAcceptOnlyTheirClass)
{
    // A texture one level down in the resources: found by the command's
    // deep search, not by a block's direct lookup.
    auto* group = new CBaseObject("Group");
    group->LinkNewChildren(new CRTexture("Deep", "data/updown.png"));
    mEngine->mResources->LinkNewChildren(group);

    std::istringstream block("[GRA [BAS \"G\" N A] \"\" (0.5,0.25,1,1) \"Deep\" 1 1]");
    COBase object(block);
    // The block named "Deep", but the direct lookup does not look inside the group. The object
    // stays usable without a texture.
    EXPECT_EQ(object.mTexture, nullptr);
    EXPECT_TRUE(object.mUseDisplayList);
    EXPECT_TRUE(object.mTransparent);
    EXPECT_FLOAT_EQ(object.mColor.y, 0.25f);

    CORE::DrainDebugStream();
    // The rows run in order on one object and build on each other: "MainFont" leaves "Deep" in
    // place, so the object is still textured, and the bare command then removes it.
    const struct
    {
        const char* line;
        const char* reply;
        bool textured;
    } cases[] = {
        {"texture \"Deep\"", "New texture successfully set.\n", true},
        {"texture \"MainFont\"", "Texture not found.\n", true}, // a font is not a texture; the old one stays
        {"texture", "Texture removed.\n", false},
        {"texture \"UpDown\"", "New texture successfully set.\n", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(object.Command(c.line)) << c.line;
        // Draining also empties the stream, so each reply is compared whole, with nothing left
        // over from the row before.
        EXPECT_EQ(CORE::DrainDebugStream(), c.reply) << c.line;
        EXPECT_EQ(object.mTexture != nullptr, c.textured) << c.line;
    }

    std::istringstream fontAsTexture("[GRA [BAS \"F\" N A] \"\" (1,1,1,1) \"MainFont\" 0 0]");
    EXPECT_EQ(COBase(fontAsTexture).mTexture, nullptr);
    std::istringstream textureAsFont("[TXT [GRA [BAS \"T\" N A] \"\" (1,1,1,1) \"\" 0 0] \"UpDown\" \"x\" 0 0]");
    COText text(textureAsFont);
    EXPECT_EQ(text.mFont, nullptr);
    EXPECT_EQ(text.GetTextWidth(), 0u);
    std::istringstream sphereBlock(
        "[SPH [GRA [BAS \"S\" N A] \"\" (1,1,1,1) \"\" 0 0] \"UpDown\" \"\" \"Flare\"]");
    COSphere sphere(sphereBlock);
    // "UpDown" exists but is a texture, so it is not taken as the sphere's shape; "Flare" is a
    // billboard and is accepted in its place in the block.
    EXPECT_EQ(sphere.mFine, nullptr);
    EXPECT_NE(sphere.mBillboard, nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGLTest, SphereDetailByDistanceAndRadiusByScale)
{
    // LevelFor takes the squared distance, which spares a square root. A limit belongs to the
    // farther level: 299.9 is still Fine, exactly 300 is Coarse and exactly 400 is Billboard.
    EXPECT_EQ(COSphere::LevelFor(299.9f * 299.9f), COSphere::ELevel::Fine);
    EXPECT_EQ(COSphere::LevelFor(300.0f * 300.0f), COSphere::ELevel::Coarse);
    EXPECT_EQ(COSphere::LevelFor(399.9f * 399.9f), COSphere::ELevel::Coarse);
    EXPECT_EQ(COSphere::LevelFor(400.0f * 400.0f), COSphere::ELevel::Billboard);

    auto* quadric = new CRQuadric("Q2", 8, 6, 2.0, 2.0, 1.0);
    // Linked into the resources before a sphere refers to it by name.
    mEngine->mResources->LinkNewChildren(quadric);
    EXPECT_FALSE(quadric->mTextured);
    std::istringstream read("[QUD [BAS \"Q\" N A] 8 6 1.5 1.5 1]");
    CRQuadric fromFile(read);
    // The block gives the same five kinds of number as the constructor call above and no texture
    // flag: a quadric read from a block is textured, one built in code is not.
    EXPECT_TRUE(fromFile.mTextured);
    EXPECT_DOUBLE_EQ(fromFile.mRadius1, 1.5);
    EXPECT_NE(fromFile.SphereList(), 0u);

    std::istringstream owner("[GAM [BAS \"Owner\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 3 0]");
    std::unique_ptr<CBaseObject> game(MANAGER::LoadObjectText(owner));
    ASSERT_NE(game, nullptr);
    auto* sphere = new COSphere("Ball", "Q2");
    game->LinkNewChildren(sphere);
    // The quadric's radius of 2 times the owner's scale of 3. The sphere must be linked to its
    // owner before this is asked.
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 6.0f);

    // Without any of its pieces a sphere draws nothing and fails nothing.
    COSphere empty("Empty", "None");
    Clear();
    empty.Draw();
    EXPECT_RGB(Pixel(W / 2, H / 2), 0, 0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGLTest, BillboardFacesTheViewerOfTheCurrentWorldAndCutsAlphaAtPointThree)
{
    // Left half alpha 76 (0.298), right half alpha 80 (0.314), all white.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.insert(pixels.end(), {255, 255, 255, static_cast<unsigned char>(x < 4 ? 76 : 80)});
    ASSERT_TRUE(TOOLS::WriteRGBA("data/cut.png", 8, 8, pixels));
    CRBillboard billboard("Cut", "data/cut.png");

    // A headless game whose current level holds a world seen from "Eye".
    std::ofstream("data/setup.dat") << "[x]\n[x]\n[data/levels.obt]\n[Scene]\n";
    std::ofstream("data/levels.obt") << "[LVL [BAS \"Scene\" N A] \"\" \"data/o.obt\" \"\" 0 ]\n";
    std::ofstream("data/o.obt")
        << "[GWO [BAS \"Game World\" N A] (1,1,1,1) (1,1,1,1) (0,1,0,0) \"data/cameras.obt\" \"Eye\"]\n";
    CObjectManager::SOptions headless;
    // The fixture's window and GL context are already there, so the manager opens none and the
    // drawing lands in that window.
    headless.createWindow = false;
    auto* manager = new CObjectManager("data/setup.dat", headless);
    // The level has to be pumped until it is loaded; before that there is no game world to look
    // for.
    PumpUntilLevelLoaded(manager);
    ASSERT_TRUE(manager->mCurrentLevel && manager->mCurrentLevel->IsLoaded());
    auto* world = dynamic_cast<CGameWorld*>(manager->mCurrentLevel->mGameWorld);
    ASSERT_NE(world, nullptr);
    // Looking along +x: the square must still face the eye.
    world->Camera()->mViewPoint = CCamera::SVector3(1, 0, 0);

    Clear();
    // Drawn first because it sets the view in which the billboard is then placed and turned.
    world->Draw();
    // White leaves the texture's colours as they are, and texturing has to be on for the alpha cut
    // to see the image's alpha.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    billboard.DrawAt(MATH::SVector3<float>(10, 0, 0), 4.0f);
    EXPECT_RGB(Pixel(W / 2 - 10, H / 2), 0, 0, 0);       // alpha 0.298: cut away
    // The two probes lie 10 pixels either side of the centre, one in each half of the image, so
    // they also show that the square is not mirrored.
    EXPECT_RGB(Pixel(W / 2 + 10, H / 2), 255, 255, 255); // alpha 0.314: drawn
    EXPECT_RGB(Pixel(W / 2 + 10, 5), 0, 0, 0);           // 4 units wide at 10: well inside the view
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Deleted here, while the fixture's engine and its GL context still exist; `world` belongs to
    // the level and must not be used afterwards.
    delete manager;
}

namespace
{
// Fills whatever viewport is set with white while it is switched on.
class CFlash : public CBaseObject
{
public:
    CFlash() : CBaseObject("Flash") {}
    void Draw() override
    {
        if (!mOn)
            return;
        // Saves the enable switches only. The current colour and the matrix mode are not part of
        // it, which is why the matrix mode is put back by hand below.
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        // With both matrices at identity, the rectangle from -1 to 1 fills the viewport exactly,
        // whatever its size and whatever camera the world has set.
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glRectf(-1, -1, 1, 1);
        glPopMatrix();
        // Each pop acts on the stack of the current mode, so the projection needs its own switch,
        // and modelview is made current again for the objects that follow.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    // Switched by the test between frames, so that the next frame itself is black.
    bool mOn = true;
};
} // namespace

TEST_F(SceneGLTest, MotionBlurLaysThePreviousFrameOverTheNewOne)
{
    auto world = World();
    auto* flash = new CFlash;
    world->LinkNewChildren(flash);
    EXPECT_TRUE(world->Command("bluron"));
    EXPECT_TRUE(world->Command("blurintensity 0.5"));

    Clear();
    world->Draw(); // first blurred frame: no trail yet
    EXPECT_RGB(Pixel(W / 2, H / 2), 255, 255, 255);
    EXPECT_EQ(world->mBlurTextureSize, H); // 512 capped to the viewport

    flash->mOn = false;
    // Wipes the white frame from the window; any white seen after this draw can come only from the
    // picture kept for the blur.
    Clear();
    world->Draw(); // the white frame shows through at half strength
    const SRGB trail = Pixel(W / 2, H / 2);
    // The new frame is black, so half of 255 remains, about 128. The margin of 12 covers rounding
    // on the way through the blur texture.
    EXPECT_NEAR(trail.r, 128, 12);

    // Switching off and on again starts without the stale picture.
    world->Command("bluroff");
    Clear();
    // A frame drawn with the blur off. If the old picture survived it, the centre would come out
    // grey after the blur is switched on again.
    world->Draw();
    world->Command("bluron");
    Clear();
    world->Draw();
    EXPECT_RGB(Pixel(W / 2, H / 2), 0, 0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
