/*
 * Opens real windows with an OpenGL context and checks what the game relies on: the first
 * messages, drawing, full screen and its fallback, the mode list, and survival of refused X
 * requests. Window messages go through a procedure that records them in a shared list, while
 * message boxes are caught by the fixture, so both can be compared afterwards. The tests need a
 * running X display, and the last one talks to it directly through SDL's own connection.
 */
#include "platform/DisplayConnection.h"
#include "platform/DisplayModes.h"
#include "platform/GLWindow.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would rewrite the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

using namespace PLATFORM;

namespace
{
// At namespace scope because the window procedure is a plain function and cannot carry a pointer
// to the fixture.
std::vector<UINT> gMessages;

LRESULT Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    gMessages.push_back(message);
    return DefWindowProc(window, message, w, l);
}

class WindowGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives each test, so messages of an earlier window must go first.
        gMessages.clear();
        SetMessageBoxSink([this](const std::string& text, const std::string&) { mBoxes.push_back(text); });
    }
    // The sink holds a pointer to this fixture and must be removed before the fixture is
    // destroyed.
    void TearDown() override { SetMessageBoxSink({}); }

    std::vector<std::string> mBoxes;
};
}

TEST_F(WindowGLTest, OpensClearsAndPumpsMessages)
{
    std::string error;
    auto window = CGLWindow::Open("Window test", &Procedure, 320, 240, 32, false, error);
    ASSERT_TRUE(window) << error;
    EXPECT_FALSE(window->Fullscreen());
    // Nothing has been pumped yet, so WM_CREATE must have reached the procedure during Open.
    ASSERT_FALSE(gMessages.empty());
    EXPECT_EQ(gMessages.front(), WM_CREATE);

    int w = 0, h = 0;
    window->DrawableSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_TRUE(HasGL20()); // Mesa offers far more; the check itself must not be blind

    // Clears to green and reads the middle pixel back. This has to happen before SwapBuffers,
    // after which the back buffer's content is undefined.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    window->SwapBuffers();

    // The close box arrives as WM_CLOSE through the pump.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The id ties the event to this window.
    close.window.windowID = SDL_GetWindowID(window->Window());
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    // Emptied just before pumping, so a WM_CLOSE found below was delivered by this loop.
    gMessages.clear();
    SMessage m;
    while (PeekMessage(m))
        DispatchMessage(m);
    EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), WM_CLOSE), gMessages.end());
    EXPECT_TRUE(mBoxes.empty());
}

TEST_F(WindowGLTest, FullScreenWithoutSuchAModeFallsBackToAWindow)
{
    std::string error;
    // An odd size that no display is expected to offer. The fallback reports it in one message box
    // and keeps the requested size.
    auto window = CGLWindow::Open("Window test", &Procedure, 1003, 517, 32, true, error);
    ASSERT_TRUE(window) << error;
    EXPECT_FALSE(window->Fullscreen());
    EXPECT_EQ(mBoxes, std::vector<std::string>{"Display mode failed"});
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    EXPECT_EQ(w, 1003);
    EXPECT_EQ(h, 517);
}

TEST_F(WindowGLTest, FullScreenAtAnOfferedModeTakesTheScreen)
{
    // The desktop mode is needed before a window exists, so the test starts video itself. SDL
    // counts these calls, and the matching quit is at the end.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    {
        // The inner block destroys the window before the test gives up its own hold on video.
        std::string error;
        auto window = CGLWindow::Open("Window test", &Procedure, desktop.w, desktop.h, 32, true, error);
        ASSERT_TRUE(window) << error;
        EXPECT_TRUE(window->Fullscreen());
        EXPECT_TRUE(mBoxes.empty());
        EXPECT_TRUE(SDL_GetWindowFlags(window->Window()) & SDL_WINDOW_FULLSCREEN);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WindowGLTest, DisplayModeListIsNotEmpty)
{
    const auto modes = ListDisplayModes();
    ASSERT_FALSE(modes.empty());
    for (const SDisplayMode& m : modes)
    {
        EXPECT_EQ(m.bits, 32);
        EXPECT_GE(m.width, 800);
        EXPECT_GE(m.height, 600);
    }
}

// A server refuses requests that name what it no longer has (as one that is
// going away does); the game says so and goes on, every such fault up to a
// limit and then one line for the rest.
TEST_F(WindowGLTest, ARefusedRequestIsSaidAndTheGameGoesOn)
{
    std::string error;
    auto window = CGLWindow::Open("Window test", &Procedure, 320, 240, 32, false, error);
    ASSERT_TRUE(window) << error;
    SDL_SysWMinfo info;
    // SDL requires the caller to fill in the version before asking for the window info.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window->Window(), &info));
    Display* display = info.info.x11.display;

    testing::internal::CaptureStderr();
    const Window noSuchWindow = 0x1fffffff;
    // Goes five past the limit, so that both the single reports and the closing line must appear.
    for (int i = 0; i < MaxToldProtocolErrors + 5; ++i)
        XMapWindow(display, noSuchWindow);
    // Xlib buffers requests and errors come back later. XSync sends them and waits for the server,
    // so every error is reported before the capture ends.
    XSync(display, False);
    std::istringstream said(testing::internal::GetCapturedStderr());

    int refused = 0, noLongerShown = 0;
    for (std::string line; std::getline(said, line);)
    {
        // Adds one for each line that contains the text; a line without it adds zero.
        refused += line.find("the display refused a request (BadWindow") != std::string::npos;
        noLongerShown += line.find("they are no longer shown") != std::string::npos;
    }
    EXPECT_EQ(refused, MaxToldProtocolErrors);
    EXPECT_EQ(noLongerShown, 1);
    // Refused requests must not be taken for a lost connection, and the window must still be able
    // to swap.
    EXPECT_TRUE(CheckDisplayConnection());
    EXPECT_FALSE(DisplayConnectionLost());
    window->SwapBuffers();
}
