/*
 * Owns the console's global objects and carries formatted or plain text to the view. LibInit
 * builds the managers and the log before the view, and LibShutdown takes the view down first, so
 * the view's lifetime lies inside that of the objects it may use. Printing goes through FormatLine
 * or a plain cut to the line limit, then on to the view's Print. The beep and modifier hooks are
 * plain function pointers that may be set before LibInit and are left alone by LibShutdown.
 */
#include "console/ConsoleLibrary.h"

#include "console/ConsoleCommands.h"
#include "console/ConsoleLib.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleTexture.h"
#include "console/ConsoleVariables.h"
#include "platform/MessageQueue.h"
#include "platform/base/Random.h"

#include <IL/il.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace CONSOLE
{
CConsoleLib* gConsole = nullptr;
CConsoleLog* gConsoleLog = nullptr;
CConsoleVariableManager* gConsoleVariables = nullptr;
CConsoleAliasManager* gConsoleAliases = nullptr;
CConsoleCommandManager* gConsoleCommands = nullptr;

namespace
{
BeepHandler gBeep = nullptr;
ModifierSource gModifiers = nullptr;
}

void SetModifierSource(ModifierSource source) { gModifiers = source; }

unsigned ModifierState() { return gModifiers ? gModifiers() : PLATFORM::GetModifierState(); }

void Beep()
{
    if (gBeep)
        gBeep();
}

void SetBeepHandler(BeepHandler handler) { gBeep = handler; }

const char* DevILVersionText()
{
    // Static so the returned pointer stays valid after the call; the next call rewrites the same
    // buffer.
    static char text[32];
    InitImageLibrary();
    const int v = ilGetInteger(IL_VERSION_NUM);
    // The version is one number with a digit each for minor and patch: 178 gives "1.7.8".
    std::snprintf(text, sizeof text, "%d.%d.%d", v / 100, (v / 10) % 10, v % 10);
    return text;
}

void LibInit(int screenWidth, int screenHeight)
{
    // A second call while a view exists changes nothing, not even the screen size.
    if (gConsole)
        return;
    InitImageLibrary();
    PLATFORM::Srand(static_cast<unsigned>(std::time(nullptr)));
    gConsoleCommands = new CConsoleCommandManager();
    gConsoleVariables = new CConsoleVariableManager();
    gConsoleAliases = new CConsoleAliasManager();
    gConsoleLog = new CConsoleLog();
    // Must come after the variable manager, since the view's constructor registers console
    // variables.
    gConsole = new CConsoleLib();
    gConsole->Init(screenWidth, screenHeight);
}

void LibShutdown()
{
    delete gConsole;
    // Nulled at once, so a print through gConsole during the remaining deletions does nothing, and
    // a later LibInit can start afresh.
    gConsole = nullptr;
    delete gConsoleLog;
    gConsoleLog = nullptr;
    delete gConsoleVariables;
    gConsoleVariables = nullptr;
    delete gConsoleAliases;
    gConsoleAliases = nullptr;
    delete gConsoleCommands;
    gConsoleCommands = nullptr;
}

std::string FormatLine(const char* format, va_list args)
{
    // The extra byte is for the terminator: vsnprintf cuts a 1500-character result to its first
    // 1024.
    char buffer[MaxLineLength + 1];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

void LibPrint(CConsoleLib* console, const char* format, ...)
{
    if (!console || !format || !*format)
        return;
    va_list args;
    va_start(args, format);
    const std::string line = FormatLine(format, args);
    va_end(args);
    console->Print(line);
}

void LibPrintText(CConsoleLib* console, std::string_view text)
{
    if (!console)
        return;
    console->Print(text.substr(0, MaxLineLength));
}
}
