#pragma once
#include "platform/WindowMessages.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace PLATFORM
{
// The game window: an SDL window with an OpenGL compatibility context
// (double buffered, RGBA, 16-bit depth), current on the creating thread, GLEW
// initialised right after the context. Its messages go to the window
// procedure through the pump (MessageQueue.h).
class CGLWindow
{
public:
    // Opens the window with a client area of width x height. A full-screen
    // request switches the display to that mode; when no such mode can be
    // set, the box "Display mode failed" is shown and the window opens
    // windowed. Returns null, with the reason in `error`, when the window or
    // its context cannot be made.
    static std::unique_ptr<CGLWindow> Open(const std::string& title, WNDPROC procedure, int width, int height,
                                           int bits, bool fullscreen, std::string& error);
    ~CGLWindow();

    CGLWindow(const CGLWindow&) = delete;
    CGLWindow& operator=(const CGLWindow&) = delete;

    HWND Handle() const { return mHandle; }
    SDL_Window* Window() const { return mWindow; }
    bool Fullscreen() const { return mFullscreen; }
    // The drawable size in pixels.
    void DrawableSize(int& width, int& height) const;

    void SwapBuffers();

private:
    CGLWindow() = default;

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    HWND mHandle = nullptr;
    bool mFullscreen = false;
    bool mVideoInit = false;
};

// True when the current context offers the OpenGL 2.0 entry points (shader
// programs); checked before any of them is called.
bool HasGL20();
}
