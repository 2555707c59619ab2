// Height images read as a height-map block reads them (the input as both
// the height and the colour image), the mesh built, then queried.
#include "render/HeightMap.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string image = FUZZ::InputFile(data, size, ".png");
    std::istringstream block("[HMP [GRA [BAS \"Fuzz Ground\" N A] \"\" (1,1,1,1) \"\" 0 0] 100 80 \"" + image +
                             "\" \"" + image + "\" (1,20,1) 4 \"Layer\" (1,1,1,1)]");
    GRAPHICS::COHeightMap map(block);
    for (float g : {-1.0f, 0.0f, 0.5f, 3.25f, 1e6f})
        (void)map.GetHeight({g, g * 0.5f});
    FUZZ::DrainDebugText();
    return 0;
}
