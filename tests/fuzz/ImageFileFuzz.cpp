// PNG and BMP files read as a texture reads them (the reader chosen by the
// extension), then tinted as a team skin is.
#include "render/ImageFile.h"
#include "render/Texture.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const float red[3] = {1.0f, 0.0f, 0.0f};
    for (const char* extension : {".png", ".bmp"})
    {
        GRAPHICS::IMAGEFILE::SImageFile image = GRAPHICS::CRTexture::ReadImage(FUZZ::InputFile(data, size, extension));
        GRAPHICS::IMAGEFILE::TintImage(image, red);
        GRAPHICS::IMAGEFILE::FreeImage(image);
    }
    FUZZ::DrainDebugText();
    return 0;
}
