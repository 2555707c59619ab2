#pragma once
// The console library as the console targets start it: afresh for an input,
// in a scratch directory, printing into a log that goes nowhere.
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLog.h"
#include "platform/base/Random.h"

#include <filesystem>

namespace FUZZ
{
class CConsoleSession
{
public:
    CConsoleSession()
    {
        std::filesystem::create_directories("data/console"); // where the library starts its log
        CONSOLE::LibInit(800, 600);
        // Every printed line would otherwise grow one page for ever.
        delete CONSOLE::gConsoleLog;
        CONSOLE::gConsoleLog = new CONSOLE::CConsoleLog("/dev/null");
        PLATFORM::Srand(1);
    }
    ~CConsoleSession() { CONSOLE::LibShutdown(); }
    CConsoleSession(const CConsoleSession&) = delete;
    CConsoleSession& operator=(const CConsoleSession&) = delete;
};
}
