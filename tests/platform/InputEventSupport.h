#pragma once
// The SDL key event that the input tests feed to a device hub.
#include <SDL.h>

namespace TTTEST
{
inline SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
}
