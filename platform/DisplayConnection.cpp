#include "platform/DisplayConnection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <iostream>

namespace PLATFORM
{
namespace
{
std::atomic<bool> sLost{false};
std::atomic<bool> sQuitTaken{false};
// Main thread only: set and cleared with the window.
XIOErrorHandler sPreviousHandler = nullptr;
bool sHandlerInstalled = false;

// Every connection of the game goes to the one server, so a break of any
// of them is the loss of the display.
int OnIOError(Display*)
{
    if (!sLost.exchange(true))
        std::cerr << "Tintrace: lost the connection to the display; the game closes." << std::endl;
    return 0;
}

// Returning instead of exiting leaves the dead connection to the shutdown;
// Xlib makes every later call on it a no-op.
void OnIOErrorExit(Display*, void*) {}
}

void WatchDisplayConnection(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    XSetIOErrorExitHandler(info.info.x11.display, &OnIOErrorExit, nullptr);
    if (!sHandlerInstalled)
    {
        sPreviousHandler = XSetIOErrorHandler(&OnIOError);
        sHandlerInstalled = true;
    }
}

void UnwatchDisplayConnection()
{
    // After a loss the handler stays: the connections were left open.
    if (!sHandlerInstalled || sLost.load())
        return;
    XSetIOErrorHandler(sPreviousHandler);
    sHandlerInstalled = false;
    sPreviousHandler = nullptr;
}

bool DisplayConnectionLost()
{
    return sLost.load();
}

bool TakeDisplayLostQuit()
{
    return sLost.load() && !sQuitTaken.exchange(true);
}
}
