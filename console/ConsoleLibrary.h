#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

// The console library: its singletons, start-up and shutdown, and the print
// entry every part of it (and every game command) replies through.
namespace CONSOLE
{
class CConsoleLib;
class CConsoleLog;
class CConsoleVariableManager;
class CConsoleAliasManager;
class CConsoleCommandManager;

extern CConsoleLib* gConsole;
extern CConsoleLog* gConsoleLog;
extern CConsoleVariableManager* gConsoleVariables;
extern CConsoleAliasManager* gConsoleAliases;
extern CConsoleCommandManager* gConsoleCommands;

// Starts DevIL and creates, in this order, the command manager, the variable
// manager, the alias manager, the log and the console view.
void LibInit(int screenWidth, int screenHeight);
// Deletes the console view, the log, then the managers (variables, aliases,
// commands); every pointer above is null afterwards.
void LibShutdown();

// Longest text one console line holds.
constexpr int MaxLineLength = 1024;

// The text of a printf-style format and its arguments, cut to one console
// line: the body of every formatting entry of the library.
std::string FormatLine(const char* format, va_list args);

// Prints one line, printf-style (at most 1024 characters). Does nothing
// without a console view. Text that comes from outside the program (typed
// lines, files, chat, the debug stream) must go through LibPrintText or "%s".
void LibPrint(CConsoleLib* console, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints one line as it stands (a '%' in it is shown, never read as a format).
void LibPrintText(CConsoleLib* console, std::string_view text);

// A refusal: a short click through the installed handler (nothing by default).
void Beep();
using BeepHandler = void (*)();
void SetBeepHandler(BeepHandler handler);

// Modifier keys held at the key event being handled (MOD_SHIFT, MOD_CTRL bits
// of the platform's window messages). The platform's event pump is the
// source unless another is installed (tests; nullptr restores it).
using ModifierSource = unsigned (*)();
void SetModifierSource(ModifierSource source);
unsigned ModifierState();

// "major.minor.patch" of the DevIL library actually linked.
const char* DevILVersionText();
}
