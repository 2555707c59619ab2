// Keys typed into the open console: each byte pair is a character or, when
// its first byte is 0, a special key (arrows, pages, home, end, insert),
// with the modifiers of the second byte: editing, history, completion,
// scrolling and Enter running what was typed.
#include "console/ConsoleLib.h"
#include "tests/fuzz/ConsoleFuzzSupport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
unsigned gModifiers = 0;
unsigned HeldModifiers() { return gModifiers; }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    {
        FUZZ::CConsoleSession session;
        CONSOLE::SetModifierSource(HeldModifiers);
        CONSOLE::gConsole->SetState(CONSOLE::StateOpen);
        for (size_t i = 0; i + 1 < size; i += 2)
        {
            gModifiers = data[i + 1] & 7u;
            if (data[i] == 0)
                CONSOLE::gConsole->SpecialKey(static_cast<unsigned char>(CONSOLE::KeyLeft + data[i + 1] % 9), 0, 0);
            else
                CONSOLE::gConsole->Key(data[i], 0, 0);
        }
        CONSOLE::SetModifierSource(nullptr);
    }
    scratch.Clean();
    FUZZ::DrainDebugText();
    return 0;
}
