#pragma once
#include "platform/WindowMessages.h"

#include <functional>

union SDL_Event;

// The game's message loop over the SDL event queue. A turn of the main loop
// empties it without blocking:
//
//     PLATFORM::SMessage m;
//     while (PLATFORM::PeekMessage(m))
//         if (m.message == PLATFORM::WM_QUIT) quit = true;
//         else PLATFORM::DispatchMessage(m);
//
// Character messages are produced by the pump itself; no separate
// translation step is needed. Main thread only.
namespace PLATFORM
{
// Takes the next pending message, polling the event source when none is queued. False
// when nothing is pending; never waits.
bool PeekMessage(SMessage& out);

// Hands a message to its window's procedure (publishing the message's
// modifier state first). Messages to a window that no longer exists, and
// WM_QUIT, are not dispatched; the result is then 0.
LRESULT DispatchMessage(const SMessage& message);

// Queues a message behind the pending ones.
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code as its first parameter.
void PostQuitMessage(int exitCode);

// What a window procedure returns for messages it does not handle: 0, except
// that Alt+F4 asks the window to close (posts WM_CLOSE).
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shift / Ctrl / Alt (MOD_* bits) as of the key event being dispatched now
// (or last dispatched). Cleared when the window loses the focus.
unsigned GetModifierState();

// Windows known to the pump. The GL window registers itself; messages for
// SDL window `sdlWindowId` then go to `procedure`. Unregistering drops the
// window's queued messages.
HWND RegisterWindow(WNDPROC procedure, unsigned sdlWindowId, int width, int height);
void UnregisterWindow(HWND window);

// Where the pump takes the window system's events from when its queue is
// empty: true and the next event while there is one. The program installs
// the SDL one (PollSdlEvent, platform/SdlEvents.h) at start-up, so the pump
// itself calls nothing of SDL; without a source it sees posted messages only.
using TEventSource = bool (*)(SDL_Event& event);
void SetEventSource(TEventSource source);

// Sees every raw SDL event as the pump takes it, before translation (the
// input devices read scancodes and controllers this way). Returns an id for
// RemoveEventListener.
using TEventListener = std::function<void(const SDL_Event&)>;
int AddEventListener(TEventListener listener);
void RemoveEventListener(int id);
}
