#pragma once

struct SDL_Window;

namespace PLATFORM
{
// When the X server goes away under the game (the session ends, a virtual
// display is stopped), Xlib's own handler ends the process on the spot, from
// inside whichever call noticed: the game's shutdown never runs, so the level
// and everything else it holds stay allocated (the pools report them all at
// exit) and a network session is left without a word. Watching the window's
// display turns the loss into one quit request from the event source
// instead, so the main loop ends and shuts down as after the close box.

// Watches the display of that window; nothing happens off X11.
void WatchDisplayConnection(SDL_Window* window);
// Stops watching (the window and its display are closed).
void UnwatchDisplayConnection();
// True once the connection to the watched display was lost.
bool DisplayConnectionLost();
// The event source's side: true exactly once, the first time it is asked
// after the loss.
bool TakeDisplayLostQuit();
}
