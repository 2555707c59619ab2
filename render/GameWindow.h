#pragma once
#include "platform/DisplayModes.h"
#include "platform/GLWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace GRAPHICS
{
// The game's OpenGL window: its client size, the full-screen state and the
// display modes the options page offers.
class CGameWindow
{
public:
    // bits per pixel, width, height, refresh rate in hertz
    using SDisplayMode = PLATFORM::SDisplayMode;

    CGameWindow(const char* title, PLATFORM::WNDPROC procedure, int width, int height, int bits, bool fullscreen);
    ~CGameWindow();
    CGameWindow(const CGameWindow&) = delete;
    CGameWindow& operator=(const CGameWindow&) = delete;

    // Opens the window. False, with the reason in Error(), when the window or
    // its GL context cannot be made; the caller reports it.
    bool Create(const char* title, PLATFORM::WNDPROC procedure, int width, int height, int bits, bool fullscreen);
    // Restores the display mode, deletes the context and closes the window.
    void Destroy();

    bool IsOpen() const { return mWindow != nullptr; }
    const std::string& Error() const { return mError; }
    PLATFORM::CGLWindow* Window() const { return mWindow.get(); }
    void SwapBuffers();

    int mWidth = 0;
    int mHeight = 0;
    bool mFullscreen = false;
    std::vector<SDisplayMode> mDisplayModes;

private:
    std::unique_ptr<PLATFORM::CGLWindow> mWindow;
    std::string mError;
};
}
