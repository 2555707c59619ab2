/*
 * Checks what CGraphicsEngine still does when its window could not be opened: the log and error
 * box from construction, command replies, debug printing, shader requests and resizing. The
 * fixture selects SDL's dummy video driver just for the constructor call and collects message
 * boxes in a list. Results are read from the engine's public fields and from the debug stream,
 * which is drained before each exact comparison. The last test builds its own engine, because it
 * needs a settings path that does not exist.
 */
#include "core/DebugStream.h"
#include "platform/MessageBox.h"
#include "render/GraphicsEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using GRAPHICS::CGraphicsEngine;
namespace fs = std::filesystem;

// The engine without a window: the video driver offers no OpenGL, as on a
// machine without a usable display. Construction reports the failure and
// leaves an engine that answers commands and draws nothing.
class GraphicsEngineWithoutWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = fs::temp_directory_path() / ("tt_engine_" + std::to_string(::getpid()));
        fs::create_directories(mDir);
        // The size differs from the default of 800 x 600, so finding 1024x768 later proves the
        // file was read. The shader and resource entries are left out.
        std::ofstream(mDir / "graphicsinit.dat") << "TITLE: [Tintrace]\nRESOLUTION: [1024,768]\nFULLSCREEN: [0]\n";
        PLATFORM::SetMessageBoxSink([this](const std::string& text, const std::string&) { mBoxes.push_back(text); });
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Emptied just before construction, so the log checked by the first test starts with the
        // constructor's own output.
        CORE::DrainDebugStream();
        // The driver variable must be set by the time SDL starts its video part. It is removed
        // straight afterwards, so other tests in the process get their usual driver.
        mEngine = std::make_unique<CGraphicsEngine>((mDir / "graphicsinit.dat").string(), nullptr);
        ::unsetenv("SDL_VIDEODRIVER");
    }

    void TearDown() override
    {
        // Destroyed while the sink is still installed, so a box raised on the way out would go to
        // mBoxes and not to the screen.
        mEngine.reset();
        PLATFORM::SetMessageBoxSink({});
        fs::remove_all(mDir);
    }

    fs::path mDir;
    std::vector<std::string> mBoxes;
    std::unique_ptr<CGraphicsEngine> mEngine;
};

TEST_F(GraphicsEngineWithoutWindow, ReportsTheFailureAndKeepsItsNodes)
{
    EXPECT_FALSE(mEngine->WindowOpen());
    // Exactly one box, and an ASSERT because the next line reads element 0.
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_NE(mBoxes[0].find("window"), std::string::npos) << mBoxes[0];
    const std::string log = CORE::DrainDebugStream();
    EXPECT_NE(log.find("Initialized at 1024x768\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Initialized in windowed mode.\n"), std::string::npos) << log;

    // The static pointer names the engine while it lives; the end of this test checks that
    // destruction clears it.
    EXPECT_EQ(CGraphicsEngine::sGraphics, mEngine.get());
    EXPECT_EQ(mEngine->mName, "Graphics Engine");
    ASSERT_TRUE(mEngine->mShaders);
    ASSERT_TRUE(mEngine->mResources);
    EXPECT_EQ(mEngine->FindChild("Shaders"), mEngine->mShaders);
    EXPECT_EQ(mEngine->FindChild("Resources"), mEngine->mResources);
    EXPECT_FALSE(mEngine->mResources->IsActive());
    EXPECT_FALSE(mEngine->mResources->IsVisible());

    // A frame without a window does nothing and does not crash.
    mEngine->Update();
    // Called directly as well, since Draw is the step that would present to a window.
    mEngine->Draw();
    mEngine->Shader(nullptr);

    mEngine.reset();
    EXPECT_EQ(CGraphicsEngine::sGraphics, nullptr);
}

TEST_F(GraphicsEngineWithoutWindow, Commands)
{
    // The two flags are the engine's state after the line has run, not the values the line asked
    // for.
    struct Case
    {
        const char* line;
        bool taken;
        const char* reply;
        bool front, back;
    };
    // One engine runs all the rows, so state carries over. "wireframe 0 7" turns the back on
    // because any non-zero number counts as 1, and the rows after it must all keep front off and
    // back on. Bad arguments are answered with the usage text and still count as taken.
    const Case cases[] = {
        {"wireframe 1 0", true, "Wireframe set.\n", true, false},
        {"wireframe 0 7", true, "Wireframe set.\n", false, true},
        {"wireframe", true, "Usage: wireframe <front 0 or 1> <back 0 or 1>\n", false, true}, // unchanged
        {"wireframe x y", true, "Usage: wireframe <front 0 or 1> <back 0 or 1>\n", false, true},
        {"Wireframe 1 1", false, "", false, true},
        {"delete", false, "", false, true},
        {"pause", false, "", false, true},
    };
    CORE::DrainDebugStream();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mEngine->Command(c.line), c.taken);
        EXPECT_EQ(CORE::DrainDebugStream(), c.reply);
        EXPECT_EQ(mEngine->mWireframeFront, c.front);
        EXPECT_EQ(mEngine->mWireframeBack, c.back);
    }
    // The "delete" and "pause" rows were not taken, so the engine must be neither dead nor paused.
    EXPECT_FALSE(mEngine->IsDead());
    EXPECT_TRUE(mEngine->IsActive());

    EXPECT_TRUE(mEngine->Command("debug"));
    const std::string tree = CORE::DrainDebugStream();
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(tree.rfind("Graphics Engine\n  Resolution: 1024x768 windowed\n", 0), 0u) << tree;
    EXPECT_NE(tree.find("Shaders"), std::string::npos);
}

TEST_F(GraphicsEngineWithoutWindow, PrintDebugIndentsTheResolutionOneLevelDeeper)
{
    CORE::DrainDebugStream();
    mEngine->PrintDebug(0);
    EXPECT_EQ(CORE::DrainDebugStream(), "Graphics Engine\n  Resolution: 1024x768 windowed\n");
    // Each level is two spaces: depth 2 puts the name at 4 and the resolution at 6.
    mEngine->PrintDebug(2);
    EXPECT_EQ(CORE::DrainDebugStream(), "    Graphics Engine\n      Resolution: 1024x768 windowed\n");
}

TEST_F(GraphicsEngineWithoutWindow, ShaderRequestsAndResizing)
{
    // No object lives at this address. Without a window the engine may store and compare the
    // pointer, but following it would crash the test.
    auto* program = reinterpret_cast<GRAPHICS::CRShaderProgram*>(0x10);
    mEngine->Shader(program);
    EXPECT_EQ(mEngine->mCurrentShader, program);
    mEngine->Shader(nullptr);
    EXPECT_EQ(mEngine->mCurrentShader, nullptr);
    mEngine->mShadersEnabled = false;
    // With shaders off the request is dropped and the current shader stays null.
    mEngine->Shader(program);
    EXPECT_EQ(mEngine->mCurrentShader, nullptr);

    // A minimised window reports a height of 0; the aspect must stay finite.
    mEngine->ResizeWindow(1024, 0);
    EXPECT_EQ(mEngine->mWindow->mWidth, 1024);
    EXPECT_EQ(mEngine->mWindow->mHeight, 1);
}

// A missing file is logged but does not stop construction: the engine falls back to 800 x 600 with
// shaders on.
TEST(GraphicsEngineSettings, MissingSettingsFileGivesTheDefaultSize)
{
    // Swallows the box about the window that cannot open; the text is not checked here.
    PLATFORM::SetMessageBoxSink([](const std::string&, const std::string&) {});
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    CORE::DrainDebugStream();
    {
        // The inner scope destroys the engine before the sink is removed and the log is read.
        CGraphicsEngine engine("no/such/graphicsinit.dat", nullptr);
        EXPECT_EQ(engine.mWindow->mWidth, 800);
        EXPECT_EQ(engine.mWindow->mHeight, 600);
        EXPECT_TRUE(engine.mShadersEnabled);
    }
    ::unsetenv("SDL_VIDEODRIVER");
    PLATFORM::SetMessageBoxSink({});
    const std::string log = CORE::DrainDebugStream();
    EXPECT_NE(log.find("Cannot read the graphics settings \"no/such/graphicsinit.dat\""), std::string::npos) << log;
    EXPECT_NE(log.find("Initialized at 800x600\n"), std::string::npos);
}
