#include "platform/MessageQueue.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void PushUserEvent(int code)
{
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}
}

// A listener may take itself out and put another in while it is being
// called: it finishes safely, and the change applies from the next event.
TEST(MessageQueue, ListenerChangesDuringAnEventApplyFromTheNext)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    std::vector<std::string> seen;
    int first = 0, second = 0;
    first = PLATFORM::AddEventListener([&](const SDL_Event& e) {
        if (e.type != SDL_USEREVENT)
            return;
        seen.push_back("first " + std::to_string(e.user.code));
        PLATFORM::RemoveEventListener(first);
        second = PLATFORM::AddEventListener([&seen](const SDL_Event& later) {
            if (later.type == SDL_USEREVENT)
                seen.push_back("second " + std::to_string(later.user.code));
        });
        seen.push_back("first still running");
    });
    for (int code : {1, 2, 3})
        PushUserEvent(code);
    PLATFORM::SMessage message;
    while (PLATFORM::PeekMessage(message))
    {
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "first still running", "second 2", "second 3"}));
    PLATFORM::RemoveEventListener(second);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
