// The console's executor: each line of the input run as a typed line is
// (commands, variables, aliases, scripts, pipes), in a console started afresh
// for every input, so that a finding replays alone, and in a scratch
// directory, since scripts write files.
#include "console/ConsoleCommands.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLog.h"
#include "platform/base/LineReader.h"
#include "platform/base/Random.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    std::filesystem::create_directories("data/console"); // where the log starts
    CONSOLE::LibInit(800, 600);
    // Every printed line would otherwise grow one page for ever.
    delete CONSOLE::gConsoleLog;
    CONSOLE::gConsoleLog = new CONSOLE::CConsoleLog("/dev/null");
    PLATFORM::Srand(1);

    std::istringstream in(FUZZ::Text(data, size));
    std::string line;
    while (PLATFORM::ReadLine(in, line))
        CONSOLE::gConsoleCommands->ExecuteLine(line);

    CONSOLE::LibShutdown();
    scratch.Clean();
    FUZZ::DrainDebugText();
    return 0;
}
