/*
 * Keeps the process's message queue and fills it from SDL events. PeekMessage serves queued
 * messages first and polls the event source only when there are none; each event goes to the
 * listeners, then through a window's translator into the queue. The caller hands the message to
 * DispatchMessage, which calls the window's procedure. One mutex guards the shared state and is
 * not recursive, so it is released before listeners or procedures run, as these may post messages
 * themselves.
 */
#include "platform/MessageQueue.h"

#include "platform/EventTranslator.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// An HWND is the address of one of these. They are held by unique_ptr so that the address stays
// the same when the list of windows grows.
struct PLATFORM::SWindowHandle
{
    WNDPROC procedure = nullptr;
    unsigned sdlWindowId = 0;
    CEventTranslator translator;
};

namespace PLATFORM
{
namespace
{
struct SQueueState
{
    std::mutex mutex; // PostMessage may come from any thread
    std::deque<SMessage> queue;
    std::vector<std::unique_ptr<SWindowHandle>> windows;
    std::vector<std::pair<int, TEventListener>> listeners;
    // The size of the list would not do as a sign of change: one removal and one addition leave it
    // equal.
    std::uint64_t listenerChanges = 0; // counts every add and remove
    int nextListenerId = 1;
    // Belongs to the message dispatched last, not to the keys held at this moment.
    unsigned modifiers = 0;
};

SQueueState& State()
{
    static SQueueState* state = new SQueueState; // outlives every static destructor
    return *state;
}

SWindowHandle* WindowFor(SQueueState& s, const SDL_Event& event)
{
    if (s.windows.empty())
        return nullptr;
    unsigned id = 0;
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
    case SDL_WINDOWEVENT: id = event.window.windowID; break;
    default: break;
    }
    for (auto& w : s.windows)
        if (w->sdlWindowId == id)
            return w.get();
    // Events without a window id, and those of a window not registered here, go to the first
    // registered window.
    return s.windows.front().get();
}

// Installed at start-up, before the first message is taken.
TEventSource sEventSource = nullptr;

void PollSource(SQueueState& s)
{
    const TEventSource source = sEventSource;
    if (!source)
        return;
    SDL_Event event;
    std::vector<SMessage> produced;
    // The listeners are called from a copy, outside the lock (a listener may
    // add or remove listeners); the copy is taken again only after a change.
    std::vector<std::pair<int, TEventListener>> listeners;
    std::uint64_t copied = 0;
    bool haveCopy = false;
    // Drains the source completely, so one call may queue many messages.
    while (source(event))
    {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (!haveCopy || copied != s.listenerChanges)
            {
                listeners = s.listeners;
                copied = s.listenerChanges;
                haveCopy = true;
            }
        }
        // A listener removed during this loop is still called for the current event; the copy is
        // renewed before the next one.
        for (auto& l : listeners)
            l.second(event);

        produced.clear();
        std::lock_guard<std::mutex> lock(s.mutex);
        // The lock is held through translation so that the window cannot be unregistered
        // meanwhile. The translator therefore returns its messages in `produced`; posting them
        // would lock again.
        SWindowHandle* window = WindowFor(s, event);
        if (window)
            window->translator.Translate(event, window, produced);
        else if (event.type == SDL_QUIT)
            produced.push_back(SMessage{nullptr, WM_QUIT, 0, 0, 0});
        s.queue.insert(s.queue.end(), produced.begin(), produced.end());
    }
}
}

void SetEventSource(TEventSource source)
{
    sEventSource = source;
}

bool PeekMessage(SMessage& out)
{
    SQueueState& s = State();
    auto take = [&]() {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.queue.empty())
            return false;
        out = s.queue.front();
        s.queue.pop_front();
        return true;
    };
    if (take())
        return true;
    PollSource(s); // outside the lock: listeners may post
    // Can still be false after a poll, when the events produced no message.
    return take();
}

LRESULT DispatchMessage(const SMessage& message)
{
    SQueueState& s = State();
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // WM_QUIT is for the message loop to act on and reaches no window procedure.
        if (message.message == WM_QUIT)
            return 0;
        // The handle is only compared, not followed, so a message whose window has since been
        // unregistered is dropped with result 0.
        for (auto& w : s.windows)
            if (w.get() == message.window)
                procedure = w->procedure;
        // Set before the procedure runs, so GetModifierState inside it gives the keys as they were
        // for this message.
        s.modifiers = message.modifiers;
    }
    if (!procedure)
        return 0;
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SQueueState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Stamped with the current modifiers, so that dispatching a posted message later restores the
    // state it was posted in.
    s.queue.push_back(SMessage{window, message, wParam, lParam, s.modifiers});
}

void PostQuitMessage(int exitCode)
{
    // Goes behind the messages already queued, which are taken first. Its null window keeps it in
    // the queue when a window is unregistered.
    PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    // Alt+F4 asks for closing through the queue, so the procedure gets WM_CLOSE as a later message
    // rather than inside this call.
    if (message == WM_SYSKEYDOWN && wParam == WPARAM(VK_F4))
        PostMessage(window, WM_CLOSE, 0, 0);
    return 0;
}

unsigned GetModifierState()
{
    SQueueState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.modifiers;
}

HWND RegisterWindow(WNDPROC procedure, unsigned sdlWindowId, int width, int height)
{
    SQueueState& s = State();
    auto handle = std::make_unique<SWindowHandle>();
    handle->procedure = procedure;
    handle->sdlWindowId = sdlWindowId;
    handle->translator.SetClientSize(width, height);
    // Taken before the move below, which leaves `handle` empty.
    HWND h = handle.get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.push_back(std::move(handle));
    return h;
}

void UnregisterWindow(HWND window)
{
    SQueueState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Messages still waiting for this window go with it; those for other windows keep their order.
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [window](const SMessage& m) { return m.window == window; }),
                  s.queue.end());
    s.windows.erase(std::remove_if(s.windows.begin(), s.windows.end(),
                                   [window](const std::unique_ptr<SWindowHandle>& w) { return w.get() == window; }),
                    s.windows.end());
    s.modifiers = 0;
}

int AddEventListener(TEventListener listener)
{
    SQueueState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextListenerId++;
    s.listeners.emplace_back(id, std::move(listener));
    // Makes a running PollSource copy the list again before its next event.
    ++s.listenerChanges;
    return id;
}

void RemoveEventListener(int id)
{
    SQueueState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listeners.erase(std::remove_if(s.listeners.begin(), s.listeners.end(),
                                     [id](const auto& l) { return l.first == id; }),
                      s.listeners.end());
    ++s.listenerChanges;
}
}
