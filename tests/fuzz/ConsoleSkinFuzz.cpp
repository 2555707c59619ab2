// .skin files as the console loads them: the skin map they name (beside them
// in a copy of the data tree), every block, the pieces cut, then laid out.
#include "console/ConsoleSkin.h"
#include "tests/fuzz/ConsoleFuzzSupport.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir tree(true, {".wav", ".mp3", ".md3"});
    FUZZ::CConsoleSession session;
    FUZZ::WriteFile("data/console/fuzz.skin", data, size);
    CONSOLE::CConsoleSkin skin;
    if (skin.Load("data/console/fuzz.skin", 800, 600, nullptr))
    {
        skin.Layout(10, 500, 300, 200);
        skin.SetScrollBar(0.5f, 0.25f);
        skin.SetPointer(50, 510, 0, 0, 0);
    }
    FUZZ::DrainDebugText();
    return 0;
}
