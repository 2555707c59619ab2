// The console's executor: each line of the input run as a typed line is
// (commands, variables, aliases, scripts, pipes), in a console started afresh
// for every input, so that a finding replays alone, and in a scratch
// directory, since scripts write files. An input is a short session of at
// most 16 typed lines: one line may run thousands of commands by design
// (aliases, scripts), so a longer session could take longer than the time
// an input is allowed without anything being wrong.
#include "console/ConsoleCommands.h"
#include "platform/base/LineReader.h"
#include "tests/fuzz/ConsoleFuzzSupport.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

namespace
{
constexpr int MaxTypedLines = 16;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    {
        FUZZ::CConsoleSession session;
        std::istringstream in(FUZZ::Text(data, size));
        std::string line;
        for (int typed = 0; typed < MaxTypedLines && PLATFORM::ReadLine(in, line); ++typed)
            CONSOLE::gConsoleCommands->ExecuteLine(line);
    }
    scratch.Clean();
    FUZZ::DrainDebugText();
    return 0;
}
