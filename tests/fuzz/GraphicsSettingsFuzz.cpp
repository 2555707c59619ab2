// The graphics settings file as the graphics engine reads it.
#include "render/GraphicsSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::istringstream in(FUZZ::Text(data, size));
    (void)GRAPHICS::ReadGraphicsSettings(in);
    FUZZ::DrainDebugText();
    return 0;
}
