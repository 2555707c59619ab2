/*
 * Runs the graphics engine against a real window and GL context, and checks it by reading state
 * and pixels back from GL. The fixture builds a small object tree, a root with a probe and the
 * engine under it, from a private copy of the data folder that tests may rewrite. An engine update
 * draws that tree, so the probe sees the frame before it is presented. Deleting the root takes
 * down the probe, the engine and the window, and the later tests replace the engine to try other
 * settings files.
 */
#include "core/DebugStream.h"
#include "core/EngineLinks.h"
#include "platform/GLWindow.h"
#include "platform/MessageBox.h"
#include "render/GraphicsEngine.h"
#include "render/GraphicsSettings.h"
#include "render/ShaderProgram.h"
#include "tests/TempDir.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

using GRAPHICS::CGraphicsEngine;
namespace fs = std::filesystem;

namespace
{
// A node that looks at the frame when the tree draws it.
class CProbe : public CBaseObject
{
public:
    CProbe() : CBaseObject("Probe", OBJECT_TYPE_NONE) {}
    void Draw() override
    {
        ++mDraws;
        // This reads the back of the frame in progress, after the clear and before the engine
        // presents. GL counts the position from the bottom-left corner.
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, mPixel);
        glGetIntegerv(GL_POLYGON_MODE, mPolygonMode);
    }
    int mDraws = 0;
    // Starts at 1 so that a read that never happened cannot pass for a black pixel.
    unsigned char mPixel[4] = {1, 1, 1, 1};
    // GL reports two modes, front faces first and then back faces.
    GLint mPolygonMode[2] = {};
};

// Counts the witnesses destroyed while a GL context was current.
int gDestroyedWithContext = 0;
// Stands in for a resource that needs GL to free itself.
class CContextWitness : public CBaseObject
{
public:
    CContextWitness() : CBaseObject("Witness", OBJECT_TYPE_NONE) {}
    // SDL gives null when no context is current, so the comparison adds 1 or 0.
    ~CContextWitness() override { gDestroyedWithContext += SDL_GL_GetCurrentContext() != nullptr; }
};

// The game's own graphics settings, run from a copy of the runtime tree's
// data folder.
class GraphicsEngineGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTemp.emplace("engine_gl");
        fs::copy(fs::path(TT_RUNTIME_DIR) / "data", mTemp->Path() / "data", fs::copy_options::recursive);
        // The test reads the settings on its own as well, to have values to compare the engine's
        // window with.
        std::ifstream in("data/graphics/graphicsinit.dat");
        mSettings = GRAPHICS::ReadGraphicsSettings(in);
        // Collects the texts instead of showing boxes, which would wait for a user. The function
        // holds this fixture's pointer, so TearDown has to replace it.
        PLATFORM::SetMessageBoxSink([this](const std::string& text, const std::string&) { mBoxes.push_back(text); });
        mRoot = new CBaseObject("System", OBJECT_TYPE_MANAGER);
        mProbe = new CProbe;
        // The probe is linked before the engine because the engine's turn in the drawing presents
        // the frame; the probe has to look before that.
        mRoot->LinkNewChildren(mProbe);
        mEngine = new CGraphicsEngine("Data/graphics/graphicsinit.dat", nullptr);
        mRoot->LinkNewChildren(mEngine);
    }

    void TearDown() override
    {
        // Goes first, while the message sink and the data folder still exist for anything the
        // engine does on its way out. A test that has deleted the root itself leaves null here,
        // and deleting null does nothing.
        delete mRoot;
        PLATFORM::SetMessageBoxSink({});
        mTemp.reset();
        CORE::DrainDebugStream();
    }

    std::optional<CScopedTempDir> mTemp;
    GRAPHICS::SGraphicsSettings mSettings;
    std::vector<std::string> mBoxes;
    // Owns the whole tree. The probe and engine pointers below only point into it and must not be
    // used once it is deleted.
    CBaseObject* mRoot = nullptr;
    CProbe* mProbe = nullptr;
    CGraphicsEngine* mEngine = nullptr;
};
}

TEST_F(GraphicsEngineGLTest, OpensTheWindowOfTheSettingsFile)
{
    // When the window fails to open, the first collected box gives the reason.
    ASSERT_TRUE(mEngine->WindowOpen()) << (mBoxes.empty() ? "" : mBoxes[0]);
    EXPECT_TRUE(mBoxes.empty());
    EXPECT_EQ(mSettings.width, 800);
    EXPECT_EQ(mSettings.height, 600);
    SDL_Window* window = mEngine->mWindow->Window()->Window();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Tintrace");
    int w = 0, h = 0;
    // The drawable size is in pixels and can differ from the window's size on a dense display, so
    // it is asked for separately.
    mEngine->mWindow->Window()->DrawableSize(w, h);
    EXPECT_EQ(w, mSettings.width);
    EXPECT_EQ(h, mSettings.height);
    EXPECT_EQ(mEngine->mWindow->mWidth, mSettings.width);
    EXPECT_EQ(mEngine->mWindow->mHeight, mSettings.height);
    EXPECT_FALSE(mEngine->mWindow->mFullscreen);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is x, y, width, height, so the size is in elements 2 and 3.
    EXPECT_EQ(viewport[2], mSettings.width);
    EXPECT_EQ(viewport[3], mSettings.height);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GraphicsEngineGLTest, FrameClearsThenDrawsTheTreeAndPresents)
{
    ASSERT_TRUE(mEngine->WindowOpen());
    // Paints the buffer red and leaves red as the clear colour. The probe can then see black only
    // if Update both clears and sets its own clear colour.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    mEngine->Update(); // clears, then the root draws the probe and the engine (which presents)
    ASSERT_EQ(mProbe->mDraws, 1);
    EXPECT_EQ(mProbe->mPixel[0], 0);
    EXPECT_EQ(mProbe->mPixel[1], 0);
    EXPECT_EQ(mProbe->mPixel[2], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // "wireframe 1 0": front faces as lines from the next frame on.
    EXPECT_TRUE(mEngine->Command("wireframe 1 0"));
    mEngine->Update();
    // The first number of the command is for front faces and the second for back faces: "1 0"
    // gives lines in front and filled faces behind.
    EXPECT_EQ(mProbe->mPolygonMode[0], GL_LINE);
    EXPECT_EQ(mProbe->mPolygonMode[1], GL_FILL);

    // A height of 0 has to become 1, or the aspect would divide by zero. Here it ends up as 400 /
    // 1.
    mEngine->ResizeWindow(400, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 400);
    EXPECT_EQ(viewport[3], 1);
    mEngine->SetPerspectiveView(); // the aspect of a 1-pixel-high window stays finite
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (GLfloat v : projection)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GraphicsEngineGLTest, ShaderBindsOnlyWhileShadersAreEnabled)
{
    ASSERT_TRUE(mEngine->WindowOpen());
    // Shader programs need GL 2.0, so without it the rest of the test would mean nothing.
    ASSERT_TRUE(PLATFORM::HasGL20());
    auto* program = new GRAPHICS::CRShaderProgram("Model", "data/graphics/shaders/model.shader");
    mEngine->mShaders->LinkNewChildren(program);
    ASSERT_NE(program->GetProgram(), 0u) << program->GetLog();

    // GL never reports -1 as the current program, so a query that wrote nothing would show.
    GLint bound = -1;
    mEngine->Shader(program);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(GLuint(bound), program->GetProgram());
    mEngine->Shader(nullptr);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);

    // With shaders off the request must leave no trace: program 0 stays bound and the engine
    // remembers no current shader.
    mEngine->mShadersEnabled = false;
    mEngine->Shader(program);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(mEngine->mCurrentShader, nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GraphicsEngineGLTest, ResourcesGoWhileTheContextIsStillCurrent)
{
    ASSERT_TRUE(mEngine->WindowOpen());
    // The counter is global and may hold counts from elsewhere in the same process.
    gDestroyedWithContext = 0;
    mEngine->mResources->LinkNewChildren(new CContextWitness);
    // One witness hangs in the resources and one at the template root, so the 2 expected below
    // needs both trees to be freed before the context goes.
    mEngine->mTemplateRoot = new CContextWitness;
    delete mRoot;
    // Keeps TearDown from deleting the tree a second time.
    mRoot = nullptr;
    EXPECT_EQ(gDestroyedWithContext, 2);
    EXPECT_EQ(CGraphicsEngine::sGraphics, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

namespace
{
// Pixels of the top-left corner that are nearly white.
int WhitePixelsTopLeft(int width, int height, int windowHeight)
{
    // The cast comes before the products, so they are computed in size_t. A 160 x 40 corner takes
    // 25600 bytes.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    // GL counts rows from the bottom, so the top strip starts at windowHeight - height: 600 - 40 =
    // 560.
    glReadPixels(0, windowHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int white = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        white += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200;
    return white;
}
}

TEST_F(GraphicsEngineGLTest, LoadingTextIsWrittenTopLeftInTheMainFont)
{
    ASSERT_TRUE(mEngine->WindowOpen());
    CBaseObject* font = mEngine->mResources->FindChild("MainFont");
    ASSERT_TRUE(font) << "the resources file names a MainFont";
    const int h = mEngine->mWindow->mHeight;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MANAGER::ENGINES::DrawLoadingText();
    EXPECT_GT(WhitePixelsTopLeft(160, 40, h), 20);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Without a font of that name (or with another kind of node under it)
    // nothing is written.
    font->Unlink();
    // Has the right name but is no font, so finding a node by name is not enough to draw with it.
    CBaseObject* impostor = new CBaseObject("MainFont", OBJECT_TYPE_NONE);
    mEngine->mResources->LinkNewChildren(impostor);
    // Wipes the text drawn above, which would otherwise still be counted.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MANAGER::ENGINES::DrawLoadingText();
    EXPECT_EQ(WhitePixelsTopLeft(160, 40, h), 0);
    // After Unlink the font belongs to no tree, so the test frees it here, while the engine's
    // context is still current. The impostor goes with the tree.
    delete font;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An empty, damaged or missing settings file once named no shader or
// resource file, so the menu drew white boxes without a word of text.
TEST_F(GraphicsEngineGLTest, ASettingsFileThatCannotBeReadStillLoadsTheShippedResources)
{
    struct Case
    {
        const char* what;
        const char* text; // null: no file at all
        const char* line;
    };
    // Each case looks for one line that its file must cause, though a file may cause several. The
    // messages repeat the path as the engine was given it, capital D included.
    const Case cases[] = {
        {"empty", "", "Graphics settings \"Data/graphics/graphicsinit.dat\": RESOURCES cannot be read; the shipped "
                      "value \"data/graphics/resources.obt\" is used."},
        {"garbage", "\x01\x02 no brackets here",
         "Graphics settings \"Data/graphics/graphicsinit.dat\": SHADERS cannot be read; the shipped value "
         "\"data/graphics/shaders.obt\" is used."},
        {"too small", "TITLE: [Tintrace]\nRESOLUTION: [200,100]\nFULLSCREEN: [0]\n",
         "Graphics settings \"Data/graphics/graphicsinit.dat\": RESOLUTION cannot be read; the shipped value 800x600 "
         "is used."},
        {"missing", nullptr,
         "Cannot read the graphics settings \"Data/graphics/graphicsinit.dat\"; the shipped settings are used."},
    };
    for (const Case& c : cases)
    {
        // The old engine goes before the new one is made, so there are never two at a time.
        delete mEngine;
        mEngine = nullptr;
        // For the "missing" case this removal is the whole set-up; the other cases write a new
        // file in its place.
        fs::remove("data/graphics/graphicsinit.dat");
        if (c.text)
            std::ofstream("data/graphics/graphicsinit.dat") << c.text;
        // Drops what deleting the old engine may have written, so that the lines read below come
        // from the new one.
        CORE::DrainDebugStream();
        mEngine = new CGraphicsEngine("Data/graphics/graphicsinit.dat", nullptr);
        mRoot->LinkNewChildren(mEngine);
        const std::string lines = CORE::DrainDebugStream();
        ASSERT_TRUE(mEngine->WindowOpen()) << c.what;
        EXPECT_NE(lines.find(c.line), std::string::npos) << c.what << ":\n" << lines;
        EXPECT_NE(mEngine->mResources->FindChild("MainFont"), nullptr) << c.what;
        EXPECT_NE(mEngine->mShaders->mChild, nullptr) << c.what;
        // The refused 200x100 must not reach the window; all four cases end at the shipped
        // 800x600.
        EXPECT_EQ(mEngine->mWindow->mWidth, 800) << c.what;
        EXPECT_EQ(mEngine->mWindow->mHeight, 600) << c.what;
    }
}

TEST_F(GraphicsEngineGLTest, AResourceFileThatIsNotThereIsNamed)
{
    delete mEngine;
    // Everything but the resource path is valid, so the settings are accepted and the complaint
    // has to come from loading the named file.
    std::ofstream("data/graphics/graphicsinit.dat")
        << "TITLE: [Tintrace]\nRESOLUTION: [800,600]\nFULLSCREEN: [0]\n\nWIREFRAME: [0 1]\n\n"
           "SHADERS: [data/graphics/shaders.obt] 1\nRESOURCES: [data/graphics/lost.obt]\n";
    CORE::DrainDebugStream();
    mEngine = new CGraphicsEngine("Data/graphics/graphicsinit.dat", nullptr);
    mRoot->LinkNewChildren(mEngine);
    const std::string lines = CORE::DrainDebugStream();
    EXPECT_NE(lines.find("Object file \"data/graphics/lost.obt\" cannot be read."), std::string::npos) << lines;
}
