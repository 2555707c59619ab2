/*
 * Reports an error through the installed sink or, without one, on stderr and then in an SDL box if
 * a display seems usable.
 */
#include "platform/MessageBox.h"

#include "platform/DisplayConnection.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <iostream>

namespace PLATFORM
{
namespace
{
TMessageBoxSink& Sink()
{
    // Built on first use, so it is ready even during static initialisation.
    static TMessageBoxSink sink;
    return sink;
}

bool HaveDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return ((x && *x) || (wayland && *wayland)) && !DisplayConnectionLost();
}
}

void ShowMessageBox(const std::string& text, const std::string& caption)
{
    if (Sink())
    {
        Sink()(text, caption);
        return;
    }
    std::cerr << caption << ": " << text << std::endl;
    if (HaveDisplay())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

void SetMessageBoxSink(TMessageBoxSink sink)
{
    Sink() = std::move(sink);
}
}
