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
//
// After the loss nothing may wait on the display: Xlib makes every call on
// the dead connection return at once, but a call that waits for an event
// (SDL's window destruction and mapping wait for their notify events) then
// waits for ever. The window layer skips every call that needs the server
// once the connection is lost, and no window is opened again. As a last
// resort, should anything still wait, the process ends with status 1 some
// seconds after the loss (LostDisplayGraceSeconds), saying so. The grace is
// long because a level that is being loaded is finished before the
// shutdown, which on a busy machine takes many seconds.

inline constexpr int LostDisplayGraceSeconds = 45;

// A request the server refuses does not end the game either: the first of
// them are each said in a line on stderr, and the game goes on.
inline constexpr int MaxToldProtocolErrors = 20;

// While a window is being opened, from before its video starts until it is
// open, a loss ends the process at once with status 1, saying so: the GL
// driver does not survive a loss in the middle of making its context (it
// writes into the requests Xlib refuses on a dead connection), the window
// would wait for ever to be mapped, and nothing of a game runs yet that a
// shutdown would have to end.
void BeginOpeningWindow();
// The window is open, or its opening failed: a loss is a quit request again.
void EndOpeningWindow();
// Watches the display of that window; nothing happens off X11.
void WatchDisplayConnection(SDL_Window* window);
// Stops watching (the window and its display are closed).
void UnwatchDisplayConnection();
// True once the connection to the watched display was lost.
bool DisplayConnectionLost();
// Asks the watched display for a reply, so that a server which went away
// unnoticed is noticed now; false when the connection is lost. True when
// nothing is watched (no X11 window). Main thread only.
bool CheckDisplayConnection();
// The event source's side: true exactly once, the first time it is asked
// after the loss.
bool TakeDisplayLostQuit();
}
