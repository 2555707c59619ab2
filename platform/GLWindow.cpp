#include "platform/GLWindow.h"

#include "platform/DisplayConnection.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <iostream>

namespace PLATFORM
{
namespace
{
bool gHasGL20 = false;

// Picks a display mode of exactly the requested size, as a mode change does.
bool FindExactMode(int width, int height, SDL_DisplayMode& mode)
{
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    if (!SDL_GetClosestDisplayMode(0, &want, &mode))
        return false;
    return mode.w == width && mode.h == height;
}

// The span of Open, for the display watch.
struct SOpeningWindow
{
    SOpeningWindow() { BeginOpeningWindow(); }
    ~SOpeningWindow() { EndOpeningWindow(); }
};
}

std::unique_ptr<CGLWindow> CGLWindow::Open(const std::string& title, WNDPROC procedure, int width, int height,
                                            int bits, bool fullscreen, std::string& error)
{
    // SDL's video was left running on the dead connection; a window made
    // on it would wait for ever to be mapped.
    if (DisplayConnectionLost())
    {
        error = "The connection to the display was lost";
        return nullptr;
    }
    const SOpeningWindow opening;
    std::unique_ptr<CGLWindow> w(new CGLWindow);
    // The close box is a message to the window procedure, not a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL falls back to a driver without a screen when no display is
    // reachable; the game would then run unseen. Only an explicit request
    // (tests) may use one. An X server that is resetting (its last client
    // just left) refuses connections for a moment, so a named display is
    // tried again for a few seconds before giving up.
    const bool displayNamed = SDL_getenv("DISPLAY") && *SDL_getenv("DISPLAY");
    for (int attempt = 0;; ++attempt)
    {
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        const bool screenless = driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy")) &&
                                !(requested && !SDL_strcasecmp(requested, driver));
        if (started && !screenless)
            break;
        if (started)
            error = "No display to open the window on (is DISPLAY set?)";
        else
            error = std::string("Cannot start video: ") + SDL_GetError();
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!displayNamed || attempt >= 30)
            return nullptr;
        SDL_Delay(100);
    }
    error.clear();
    w->mVideoInit = true;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int channel = bits <= 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bits <= 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);

    w->mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w->mWindow)
    {
        error = std::string("Cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    WatchDisplayConnection(w->mWindow);

    if (fullscreen)
    {
        SDL_DisplayMode mode;
        bool ok = FindExactMode(width, height, mode) && SDL_SetWindowDisplayMode(w->mWindow, &mode) == 0 &&
                  SDL_SetWindowFullscreen(w->mWindow, SDL_WINDOW_FULLSCREEN) == 0;
        if (ok)
        {
            w->mFullscreen = true;
            SDL_ShowCursor(SDL_DISABLE);
        }
        else
        {
            SDL_SetWindowFullscreen(w->mWindow, 0);
            ShowMessageBox("Display mode failed");
        }
    }

    w->mContext = SDL_GL_CreateContext(w->mWindow);
    if (!w->mContext)
    {
        error = std::string("Cannot create the OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(w->mWindow, w->mContext) != 0)
    {
        error = std::string("Cannot make the OpenGL context current: ") + SDL_GetError();
        return nullptr;
    }
    // Frame pacing: the per-frame rules (ammunition regain, the magnetic
    // ground's impulse) are meant to run at the display's rate, not at
    // whatever a fast machine can spin. A driver that refuses vertical sync
    // leaves the loop unpaced, which is no reason to stop.
    SDL_GL_SetSwapInterval(1);

    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW sets up the GL entry points before it looks for GLX; a context
    // made through EGL (no X display) only fails that second step.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
    {
        // Fixed-function GL still works from the library itself; only the
        // extension entry points are missing.
        std::cerr << "GLEW: " << reinterpret_cast<const char*>(glewGetErrorString(glew)) << std::endl;
        gHasGL20 = false;
    }
    else
    {
        gHasGL20 = GLEW_VERSION_2_0 && glCreateProgram && glCreateShader && glShaderSource && glCompileShader &&
                   glAttachShader && glLinkProgram && glUseProgram && glDeleteProgram && glDeleteShader &&
                   glGetUniformLocation && glGetAttribLocation;
    }
    glGetError(); // GLEW may leave an error behind on some drivers

    SDL_ShowWindow(w->mWindow);
    SDL_StartTextInput();
    int cw = width, ch = height;
    SDL_GetWindowSize(w->mWindow, &cw, &ch);
    w->mHandle = RegisterWindow(procedure, SDL_GetWindowID(w->mWindow), cw, ch);
    if (procedure)
        procedure(w->mHandle, WM_CREATE, 0, 0);
    return w;
}

CGLWindow::~CGLWindow()
{
    if (mHandle)
        UnregisterWindow(mHandle);
    // Closing the window waits for the server's notice that it is gone,
    // which a lost server never sends: after a loss the window, its context
    // and SDL's video are left as they are (the program ends right after).
    // SDL also keeps a second connection of its own, out of reach of the
    // watch, which would notice the loss only when video is closed and have
    // Xlib end the process from inside the close.
    if (mWindow && !CheckDisplayConnection())
        return;
    if (mFullscreen)
    {
        SDL_SetWindowFullscreen(mWindow, 0); // restores the desktop mode
        SDL_ShowCursor(SDL_ENABLE);
    }
    if (mContext)
    {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
        gHasGL20 = false;
    }
    if (mWindow)
        SDL_DestroyWindow(mWindow);
    if (mVideoInit)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    UnwatchDisplayConnection();
}

void CGLWindow::DrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
}

void CGLWindow::SwapBuffers()
{
    SDL_GL_SwapWindow(mWindow);
}

bool HasGL20()
{
    return gHasGL20;
}
}
