// .font files as the console loads them: the atlas image they name (beside
// them in a copy of the data tree) and the glyph table, then text measured.
#include "console/ConsoleFont.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir tree(true, {".wav", ".mp3", ".md3"});
    FUZZ::WriteFile("data/console/fuzz.font", data, size);
    CONSOLE::CConsoleFont font;
    if (font.LoadFile("data/console/fuzz.font"))
        for (int c = 0; c < 256; ++c)
            (void)font.GetCharWidth(static_cast<char>(c));
    FUZZ::DrainDebugText();
    return 0;
}
