#include "platform/SdlEvents.h"

#include "platform/DisplayConnection.h"

#include <SDL2/SDL.h>

namespace PLATFORM
{
bool PollSdlEvent(SDL_Event& event)
{
    // A lost display is one termination request; SDL is not asked again
    // about a connection that is gone.
    if (TakeDisplayLostQuit())
    {
        SDL_zero(event);
        event.type = SDL_QUIT;
        return true;
    }
    if (DisplayConnectionLost())
        return false;
    return SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&event);
}
}
