#include "platform/DisplayConnection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace PLATFORM
{
namespace
{
std::atomic<bool> sLost{false};
std::atomic<bool> sQuitTaken{false};
std::atomic<bool> sOpening{false};
// Main thread only: set and cleared with the window.
XIOErrorHandler sPreviousHandler = nullptr;
XErrorHandler sPreviousErrorHandler = nullptr;
bool sHandlerInstalled = false;
Display* sWatched = nullptr;

// The orderly shutdown after a loss takes well under a second once a level
// that is being loaded has been finished; this only ends a process that
// something keeps waiting on the dead display.
void EndIfStillRunning()
{
    std::this_thread::sleep_for(std::chrono::seconds(LostDisplayGraceSeconds));
    static const char line[] = "Tintrace: the shutdown after the lost display did not finish; the game ends now.\n";
    [[maybe_unused]] const ssize_t written = ::write(2, line, sizeof line - 1);
    ::_exit(1);
}

// Every connection of the game goes to the one server, so a break of any
// of them is the loss of the display.
int OnIOError(Display*)
{
    if (!sLost.exchange(true))
    {
        std::cerr << "Tintrace: lost the connection to the display; the game closes." << std::endl;
        if (sOpening.load())
            ::_exit(1);
        std::thread(&EndIfStillRunning).detach();
    }
    return 0;
}

// Returning instead of exiting leaves the dead connection to the shutdown;
// Xlib makes every later call on it a no-op.
void OnIOErrorExit(Display*, void*) {}

// A request the server refused: said, and the game goes on. Xlib's own
// handler ends the process on the spot, without the shutdown, and a server
// that is going away refuses what names its windows just before it closes
// the connection (a swap of a drawable it has freed), so a lost display
// would end that way now and then. A fault that repeats every frame is
// said only so many times.
int OnProtocolError(Display* display, XErrorEvent* error)
{
    static std::atomic<int> said{0};
    const int count = said++;
    if (count < MaxToldProtocolErrors)
    {
        char text[256] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::cerr << "Tintrace: the display refused a request (" << text << ", request "
                  << int(error->request_code) << "." << int(error->minor_code) << "); the game goes on."
                  << std::endl;
    }
    else if (count == MaxToldProtocolErrors)
        std::cerr << "Tintrace: the display refuses more requests; they are no longer shown." << std::endl;
    return 0;
}

// Xlib's handlers are the process's, whichever display is open.
void InstallHandlers()
{
    // Xlib looks for a hang-up before it writes, but a server that goes
    // away between that look and the write would otherwise end the process
    // by SIGPIPE, with no word and no shutdown; ignored, the write fails
    // and the loss comes to the handler like any other.
    std::signal(SIGPIPE, SIG_IGN);
    if (sHandlerInstalled)
        return;
    sPreviousHandler = XSetIOErrorHandler(&OnIOError);
    sPreviousErrorHandler = XSetErrorHandler(&OnProtocolError);
    sHandlerInstalled = true;
}
}

void BeginOpeningWindow()
{
    InstallHandlers();
    sOpening = true;
}

void EndOpeningWindow()
{
    sOpening = false;
}

void WatchDisplayConnection(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    InstallHandlers();
    XSetIOErrorExitHandler(info.info.x11.display, &OnIOErrorExit, nullptr);
    sWatched = info.info.x11.display;
}

void UnwatchDisplayConnection()
{
    // After a loss the handler stays: the connections were left open.
    if (!sHandlerInstalled || sLost.load())
        return;
    XSetIOErrorHandler(sPreviousHandler);
    XSetErrorHandler(sPreviousErrorHandler);
    sHandlerInstalled = false;
    sPreviousHandler = nullptr;
    sPreviousErrorHandler = nullptr;
    sWatched = nullptr;
}

bool DisplayConnectionLost()
{
    return sLost.load();
}

bool CheckDisplayConnection()
{
    if (sWatched && !sLost.load())
        XSync(sWatched, False);
    return !sLost.load();
}

bool TakeDisplayLostQuit()
{
    return sLost.load() && !sQuitTaken.exchange(true);
}
}
