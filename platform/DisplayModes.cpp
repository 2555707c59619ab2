/*
 * Picks the display modes worth offering: ListDisplayModes collects what SDL reports, and
 * FilterDisplayModes normalises and selects.
 */
#include "platform/DisplayModes.h"

#include <SDL2/SDL.h>

namespace PLATFORM
{
std::vector<SDisplayMode> FilterDisplayModes(const std::vector<SReportedMode>& reported)
{
    std::vector<SDisplayMode> modes;
    for (const SReportedMode& r : reported)
    {
        // A 3-byte pixel keeps its 24 bits and is turned down below.
        const int bits = r.bytesPerPixel == 4 ? 32 : r.bitsPerPixel;
        const int refresh = r.refresh == 0 ? 60 : r.refresh;
        if (bits == 32 && r.width >= 800 && r.height >= 600 && refresh == 60)
            modes.push_back(SDisplayMode{bits, r.width, r.height, refresh});
    }
    return modes;
}

std::vector<SDisplayMode> ListDisplayModes()
{
    // SDL counts these starts, so the matching quit leaves video running for any other user.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return {};
    std::vector<SReportedMode> reported;
    // A negative count, SDL's error answer, skips the loop and yields an empty list.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            break;
        reported.push_back(SReportedMode{int(SDL_BYTESPERPIXEL(m.format)), int(SDL_BITSPERPIXEL(m.format)),
                                         m.w, m.h, m.refresh_rate});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return FilterDisplayModes(reported);
}
}
