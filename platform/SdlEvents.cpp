#include "platform/SdlEvents.h"

#include <SDL2/SDL.h>

namespace PLATFORM
{
bool PollSdlEvent(SDL_Event& event)
{
    return SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&event);
}
}
