#pragma once
#include <vector>

namespace PLATFORM
{
// A full-screen mode: bits per pixel, width, height, refresh rate in hertz.
struct SDisplayMode
{
    int bits = 0;
    int width = 0;
    int height = 0;
    int refresh = 0;
};

// A mode as SDL describes it.
struct SReportedMode
{
    int bytesPerPixel = 0;
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    int refresh = 0;
};

// The modes the game offers, in reported order, duplicates kept: 32 bits per
// pixel, at least 800 x 600, 60 Hz. SDL calls 4-byte pixels 24-bit (the
// padding byte is not counted) and reports 0 Hz when the rate is unknown (as
// under a virtual X server); such modes count as 32-bit and 60 Hz.
std::vector<SDisplayMode> FilterDisplayModes(const std::vector<SReportedMode>& reported);

// The usable modes of the first display; empty when there is no video.
std::vector<SDisplayMode> ListDisplayModes();
}
