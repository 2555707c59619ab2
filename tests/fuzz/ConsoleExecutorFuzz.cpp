// The console's executor: each line of the input run as a typed line is
// (commands, variables, aliases, scripts, pipes), in a console started afresh
// for every input, so that a finding replays alone, and in a scratch
// directory, since scripts write files. An input is a short session of at
// most 16 typed lines that together run at most 512 commands. A line may
// run thousands of commands by design (aliases, scripts) until the line's
// budget stops it, and a looping line only repeats its loop up to there: at
// the game's budget that costs a second or more an input under the
// sanitizers, which soon makes up most of a run. A smaller budget reaches
// the same limits (alias depth and expansions, script nesting, the budget
// itself) at a fraction of the cost.
#include "console/ConsoleCommands.h"
#include "platform/base/LineReader.h"
#include "tests/fuzz/ConsoleFuzzSupport.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

namespace
{
constexpr int MaxTypedLines = 16;
constexpr int SessionPieceLimit = 512;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    {
        FUZZ::CConsoleSession session;
        CONSOLE::gConsoleCommands->SetPieceLimit(SessionPieceLimit);
        std::istringstream in(FUZZ::Text(data, size));
        std::string line;
        int piecesRun = 0;
        for (int typed = 0; typed < MaxTypedLines && piecesRun <= SessionPieceLimit && PLATFORM::ReadLine(in, line);
             ++typed)
        {
            CONSOLE::gConsoleCommands->ExecuteLine(line);
            piecesRun += CONSOLE::gConsoleCommands->PiecesRun();
        }
    }
    scratch.Clean();
    FUZZ::DrainDebugText();
    return 0;
}
