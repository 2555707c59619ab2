/*
 * Wraps the platform's OpenGL window, which it owns through a unique_ptr, and keeps its size,
 * full-screen state and last error beside it. Opening first closes whatever window was there, so
 * Create can be called again.
 */
#include "render/GameWindow.h"

namespace GRAPHICS
{
CGameWindow::CGameWindow(const char* title, PLATFORM::WNDPROC procedure, int width, int height, int bits,
                         bool fullscreen)
    : mWidth(width), mHeight(height), mFullscreen(fullscreen)
{
    Create(title, procedure, width, height, bits, fullscreen);
}

CGameWindow::~CGameWindow()
{
    Destroy();
}

bool CGameWindow::Create(const char* title, PLATFORM::WNDPROC procedure, int width, int height, int bits,
                         bool fullscreen)
{
    Destroy();
    mWidth = width;
    mHeight = height;
    mFullscreen = fullscreen;
    mError.clear();
    mDisplayModes = PLATFORM::ListDisplayModes();
    mWindow = PLATFORM::CGLWindow::Open(title ? title : "", procedure, width, height, bits, fullscreen, mError);
    if (!mWindow)
    {
        mFullscreen = false;
        return false;
    }
    // The window's own report replaces the requested value, so mFullscreen describes what was
    // really opened.
    mFullscreen = mWindow->Fullscreen();
    return true;
}

void CGameWindow::Destroy()
{
    mWindow.reset();
}

void CGameWindow::SwapBuffers()
{
    if (mWindow)
        mWindow->SwapBuffers();
}
}
