// The console's executor: each line of the input run as a typed line is
// (commands, variables, aliases, scripts, pipes), in a console started afresh
// for every input, so that a finding replays alone, and in a scratch
// directory, since scripts write files.
#include "console/ConsoleCommands.h"
#include "platform/base/LineReader.h"
#include "tests/fuzz/ConsoleFuzzSupport.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    {
        FUZZ::CConsoleSession session;
        std::istringstream in(FUZZ::Text(data, size));
        std::string line;
        while (PLATFORM::ReadLine(in, line))
            CONSOLE::gConsoleCommands->ExecuteLine(line);
    }
    scratch.Clean();
    FUZZ::DrainDebugText();
    return 0;
}
