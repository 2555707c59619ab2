// config.ini as the console reads it at start: "name value" statements over
// the game's variables.
#include "console/ConsoleVariables.h"
#include "tests/fuzz/ConsoleFuzzSupport.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    {
        FUZZ::CConsoleSession session;
        for (const char* name : {"game_autopause", "game_paused", "net_port"})
            CONSOLE::LibAddVariable(name, 1, CONSOLE::VAR_PERSISTENT);
        FUZZ::WriteFile("config.ini", data, size);
        CONSOLE::gConsoleVariables->ExecConfig("config.ini");
    }
    scratch.Clean();
    FUZZ::DrainDebugText();
    return 0;
}
