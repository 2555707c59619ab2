#pragma once

union SDL_Event;

namespace PLATFORM
{
// The message pump's event source over SDL (see SetEventSource): the next
// pending SDL event; false when there is none or SDL's events are not
// started.
bool PollSdlEvent(SDL_Event& event);
}
