#pragma once

union SDL_Event;

namespace PLATFORM
{
// The message pump's event source over SDL (see SetEventSource): the next
// pending SDL event; false when there is none or SDL's events are not
// started. A lost display (DisplayConnection.h) comes out as one SDL_QUIT,
// and nothing after it.
bool PollSdlEvent(SDL_Event& event);
}
