#pragma once
// The console library as the console targets start it: afresh for an input,
// in a scratch directory, without its HTML log (every printed line would grow
// one page for ever; the markup target converts lines as the log does).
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
        delete CONSOLE::gConsoleLog;
        CONSOLE::gConsoleLog = nullptr;
        PLATFORM::Srand(1);
    }
    ~CConsoleSession() { CONSOLE::LibShutdown(); }
    CConsoleSession(const CConsoleSession&) = delete;
    CConsoleSession& operator=(const CConsoleSession&) = delete;
};
}
