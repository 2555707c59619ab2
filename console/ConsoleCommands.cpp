/*
 * Runs console lines and keeps the commands, aliases, history, completion and recorded scripts
 * behind them. ExecuteLine splits a line at semicolons, RunStatement splits a statement at pipes,
 * and RunPiece looks up the first word as a command, then a variable, then an alias. Aliases and
 * scripts feed their text back into ExecuteLine, so counters shared by the whole nest bound its
 * depth, expansions, pieces and output; the outermost line resets them. Commands, variables and
 * aliases share one set of names. The command manager must exist before the alias manager, which
 * adds its commands to it.
 */
#include "console/ConsoleCommands.h"

#include "console/ConsoleLib.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleVariables.h"
#include "platform/base/DataPath.h"
#include "platform/base/LineReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace CONSOLE
{
namespace
{
// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

// Quotes mean nothing here: a quoted name with a space becomes two words, and a handler that wants
// it whole must join them again. Blanks at either end give no empty words.
std::vector<std::string> SplitWords(std::string_view s)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size())
    {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        if (i >= s.size())
            break;
        const std::size_t start = i;
        while (i < s.size() && !IsBlank(s[i]))
            ++i;
        words.emplace_back(s.substr(start, i - start));
    }
    return words;
}

std::string Join(const std::vector<std::string>& words, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i)
    {
        if (i > from)
            out.push_back(' ');
        out += words[i];
    }
    return out;
}

std::vector<std::string> Words(int count, char** words)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(words[i] ? words[i] : "");
    return out;
}

// The name as it was typed, so a handler registered under several names shows the right one in its
// usage line.
const char* Word0(int count, char** words) { return count > 0 && words[0] ? words[0] : ""; }

void CommandClear(int, char**)
{
    if (gConsole)
        gConsole->Clear();
}

void CommandStats(int, char**)
{
    if (gConsole)
        gConsole->Stats();
}

void CommandHelp(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "usage: %s <string>", Word0(count, words));
        return;
    }
    const SConsoleCommand* command = gConsoleCommands->FindCommand(words[1]);
    if (!command)
        LibPrint(gConsole, "^5WARNING: %s -> Command not found", words[1]);
    else
        LibPrint(gConsole, "^5%s^0 : %s", words[1], command->description.c_str());
}

void CommandCmdlist(int count, char**)
{
    // Hold and Release bracket the whole listing; a return added between them would leave the log
    // held.
    if (gConsoleLog)
        gConsoleLog->Hold();
    // AddCommand puts new commands at the front, so the latest are listed first and the built-in
    // ones in reverse of their registration.
    for (int i = 0; i < gConsoleCommands->CommandCount(); ++i)
    {
        const SConsoleCommand& c = gConsoleCommands->CommandAt(i);
        if (count > 1)
            LibPrint(gConsole, "^5%s^0 : %s", c.name.c_str(), c.description.c_str());
        else
            LibPrint(gConsole, "\t%s", c.name.c_str());
    }
    if (gConsoleLog)
        gConsoleLog->Release();
}

void CommandEcho(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "echo : %s", gConsoleCommands->GetEcho() ? "on" : "off");
        return;
    }
    if (EqualsNoCase(words[1], "on") || EqualsNoCase(words[1], "1"))
        gConsoleCommands->SetEcho(true);
    else if (EqualsNoCase(words[1], "off") || EqualsNoCase(words[1], "0"))
        gConsoleCommands->SetEcho(false);
    else
    {
        LibPrint(gConsole, "^5Argument not valid");
        gConsoleCommands->DontRecord();
    }
}

// Serves rem, // and #. The mark must stand as a word of its own: "//text" is looked up as a name
// and not found. A semicolon still ends the remark, and what follows it runs.
void CommandRemark(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "usage: %s <string>", Word0(count, words));
        return;
    }
    LibPrintText(gConsole, Join(Words(count, words), 1));
}

void CommandToggleHistory(int, char**)
{
    gConsoleCommands->SetHistoryEnabled(!gConsoleCommands->HistoryEnabled());
}

void CommandNewScript(int, char**)
{
    gConsoleCommands->NewScript();
    // Recording is already on when this handler returns, so without DontRecord the script would
    // begin with newscript and start a new recording whenever it is loaded.
    gConsoleCommands->DontRecord();
}

void CommandSaveScript(int count, char** words)
{
    // Called before the argument check, so a savescript without a file name stays out of the
    // script as well.
    gConsoleCommands->DontRecord();
    if (count < 2)
    {
        LibPrint(gConsole, "usage: %s <string>", Word0(count, words));
        return;
    }
    gConsoleCommands->SaveScript(words[1]);
}

void CommandLoadScript(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "usage: %s <string>", Word0(count, words));
        gConsoleCommands->DontRecord();
        return;
    }
    const std::string file = words[1];
    gConsoleCommands->LoadScript(file.c_str());
    // Has to come after LoadScript: each line the script runs passes through RunPiece, which turns
    // recording back on for its own piece. Those lines are recorded one by one, so loadscript
    // itself must not be, or a replay would do the work twice.
    gConsoleCommands->DontRecord();
}

void CommandAlias(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "usage: %s <string> <value>", Word0(count, words));
        return;
    }
    if (count == 2)
    {
        const SConsoleAlias* alias = gConsoleAliases->Find(words[1]);
        if (alias)
            LibPrint(gConsole, "\"%s\" is \"%s\"", words[1], alias->value.c_str());
        else
            LibPrint(gConsole, "^5WARNING: Alias \"%s\" not defined.", words[1]);
        return;
    }
    // "alias go cmd x" stores "cmd x" under go. Two words only show an alias, so this command
    // cannot store an empty value.
    gConsoleAliases->AddAlias(words[1], Join(Words(count, words), 2));
}

void CommandUnalias(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "usage: %s <string>", Word0(count, words));
        return;
    }
    gConsoleAliases->RemoveAlias(words[1]);
}

void CommandAliasList(int, char**)
{
    gConsoleAliases->PrintList();
}
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

namespace
{
// The entry of a list of named entries (commands, aliases) called name in any
// case; the list's end when there is none or no name.
template <class TList>
auto FindNamed(TList& list, const char* name)
{
    if (!name)
        return list.end();
    return std::find_if(list.begin(), list.end(), [name](const auto& e) { return EqualsNoCase(e.name, name); });
}
}

// Calls the member directly, because gConsoleCommands cannot be relied on while this constructor
// runs. AddCommand copes with alias and variable managers that do not exist yet.
CConsoleCommandManager::CConsoleCommandManager()
{
    AddCommand("clear", CommandClear, "clears the console content");
    AddCommand("stats", CommandStats, "displays console statistics");
    AddCommand("help", CommandHelp, "displays help about a command");
    AddCommand("cmdlist", CommandCmdlist,
               "display all available commands in the console (if an argumentis present, the functions descriptions "
               "are given)");
    AddCommand("echo", CommandEcho,
               "defines the echo value (if echo is on, the function callsare added to the console, if not, only the "
               "function results are written in the console)");
    AddCommand("rem", CommandRemark, "writes a remark in the console");
    AddCommand("//", CommandRemark, "writes a remark in the console");
    AddCommand("#", CommandRemark, "writes a remark in the console");
    AddCommand("togglehistory", CommandToggleHistory, "enables or disables the history for console commands");
    AddCommand("newscript", CommandNewScript,
               "begins a new script (all commands executed in the console will now be added to the script)");
    AddCommand("savescript", CommandSaveScript, "saves the current script (needs to have been created before)");
    AddCommand("loadscript", CommandLoadScript, "loads an existing script");
}

// RunPiece tries commands before variables and aliases, so a shared name would hide the other
// entry; it is refused here. Each refusal prints its reason, except for a null or empty name. A
// null description is stored as empty with hasDescription false.
bool CConsoleCommandManager::AddCommand(const char* name, CommandHandler handler, const char* description)
{
    if (!name || !*name)
        return false;
    if (gConsoleAliases && gConsoleAliases->Find(name))
    {
        LibPrint(gConsole, "AddCommand: %s already defined as alias.", name);
        return false;
    }
    if (gConsoleVariables && gConsoleVariables->Exists(name))
    {
        LibPrint(gConsole, "AddCommand: %s already defined as variable.", name);
        return false;
    }
    if (FindCommand(name))
    {
        LibPrint(gConsole, "AddCommand: %s already defined.", name);
        return false;
    }
    SConsoleCommand command;
    command.name = name;
    command.handler = handler;
    command.hasDescription = description != nullptr;
    command.description = description ? description : "";
    mCommands.insert(mCommands.begin(), std::move(command));
    return true;
}

// Works on an existing command only; an unknown name is ignored. Null removes the description.
void CConsoleCommandManager::SetDescription(const char* name, const char* text)
{
    const auto c = FindNamed(mCommands, name);
    if (c != mCommands.end())
    {
        c->description = text ? text : "";
        c->hasDescription = text != nullptr;
    }
}

void CConsoleCommandManager::RemoveCommand(const char* name)
{
    const auto it = FindNamed(mCommands, name);
    if (it != mCommands.end())
    {
        mCommands.erase(it);
        return;
    }
    LibPrint(gConsole, "RemoveCommand: %s not in command list.", name ? name : "");
}

// The pointer leads into the command list and should not be kept once a command is added or
// removed.
const SConsoleCommand* CConsoleCommandManager::FindCommand(const char* name) const
{
    const auto c = FindNamed(mCommands, name);
    return c != mCommands.end() ? &*c : nullptr;
}

// Marks the text as unpiped for this one print, so that echoes and warnings from a piece that
// feeds a pipe are not treated as its output; the mark is then put back.
void CConsoleCommandManager::PrintShown(std::string_view text)
{
    const bool piped = mPiped;
    mPiped = false;
    LibPrintText(gConsole, text);
    mPiped = piped;
}

// Output printed outside a running line is not limited. The text that crosses the limit is itself
// refused: with a limit of 100 and 90 taken, a print of 20 is dropped, and so is a later one of 5
// in the same line.
bool CConsoleCommandManager::TakeOutput(std::size_t size)
{
    // A script of thousands of world listings would otherwise hold the game
    // for minutes writing gigabytes of log.
    if (mExecuteDepth == 0 || mSayingDropped)
        return true;
    if (mOutputDropped)
        return false;
    mOutputTaken += size;
    if (mOutputTaken <= OutputLimit)
        return true;
    mOutputDropped = true;
    // mOutputDropped is already set, so this second flag is what lets the warning through if
    // printing it asks here again.
    mSayingDropped = true;
    PrintShown("^5WARNING: this line printed too much; the rest of its output was dropped.");
    mSayingDropped = false;
    return false;
}

void CConsoleCommandManager::CollectOutput(std::string_view text)
{
    if (mCollection)
        mCollection->emplace_back(text);
}

bool CConsoleCommandManager::Execute(const char* format, ...)
{
    if (!format)
        return false;
    va_list args;
    va_start(args, format);
    const std::string line = FormatLine(format, args);
    va_end(args);
    return ExecuteLine(line);
}

bool CConsoleCommandManager::ExecuteLine(std::string_view line)
{
    // The destructor lowers the depth on every way out, the early returns included. A count left
    // too high would keep later lines from ever resetting their budgets.
    struct SDepth
    {
        int& depth;
        explicit SDepth(int& d) : depth(d) { ++depth; }
        ~SDepth() { --depth; }
    } depth(mExecuteDepth);
    if (mExecuteDepth == 1)
    {
        // Only a fresh line starts the alias guards from zero.
        if (gConsoleAliases)
            gConsoleAliases->mDepth = 0;
        mAliasExpansions = 0;
        mPiecesRun = 0;
        mOutputTaken = 0;
        mOutputDropped = false;
    }
    // The views below point into this copy, which lives as long as the call, so commands may
    // change whatever the caller's text belongs to while they run.
    const std::string text(line.substr(0, MaxLineLength));
    if (text.empty())
        return false;
    if (mHistoryEnabled)
        AddHistory(text);
    std::string_view rest = text;
    bool ranAny = false;
    for (;;)
    {
        rest = SkipBlanks(rest);
        if (rest.empty())
            return ranAny;
        const std::size_t semicolon = rest.find(';');
        const std::string_view statement = rest.substr(0, semicolon);
        // An empty statement ends the line: in "a;;b" the rest after a is ";b", so b does not run,
        // and the answer is still true because a did.
        if (statement.empty())
            return ranAny;
        // A leading @ silences the echo of the whole statement; RunPiece strips it before the
        // lookup.
        if (mEcho && statement[0] != '@')
        {
            std::string echo = gConsole ? gConsole->GetPromptText() : "";
            echo.append(statement);
            PrintShown(echo);
        }
        // False means a blank piece or a spent budget, and drops the rest of the line. An unknown
        // command counts as run, so in "x;clear" clear still runs.
        if (!RunStatement(statement))
            return ranAny;
        ranAny = true;
        if (semicolon == std::string_view::npos)
            return true;
        rest = rest.substr(semicolon + 1);
    }
}

bool CConsoleCommandManager::RunStatement(std::string_view statement)
{
    // "a | b" gives the pieces "a " and " b", and RunPiece strips the leading blank. Quotes do not
    // protect a bar.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t bar = statement.find('|', start);
        pieces.push_back(statement.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    // This call's own collections; a nested line (alias, script) gets its own
    // and hands the outer pipe state back when it ends.
    std::vector<std::vector<std::string>> collections(pieces.size());
    const bool outerPiped = mPiped;
    std::vector<std::string>* outerCollection = mCollection;
    bool ok = true;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        // Every piece but the last feeds a pipe; a lone piece prints as usual.
        mPiped = i + 1 < pieces.size();
        mCollection = &collections[i];
        bool handled = false;
        if (!RunPiece(pieces[i], handled))
        {
            ok = false;
            break;
        }
    }
    // Reached on failure too, since the loop breaks instead of returning. Otherwise mCollection
    // would still point into the local vector after it is gone.
    mPiped = outerPiped;
    mCollection = outerCollection;
    return ok;
}

// The result tells whether the line may go on; handled tells whether the piece was recognised and
// may be recorded. An alias with an empty value counts as not found.
bool CConsoleCommandManager::RunPiece(std::string_view rawPiece, bool& handled)
{
    std::string_view piece = SkipBlanks(rawPiece);
    // The blank test comes first, so an empty piece uses nothing of the budget.
    if (piece.empty() || !CountPiece())
        return false;
    mRecordPiece = true;
    if (gConsole)
        gConsole->ClearEditLine();
    while (!piece.empty() && piece[0] == '@')
        piece.remove_prefix(1);
    const std::string pieceText(piece);
    const std::vector<std::string> words = SplitWords(piece);
    const std::string first = words.empty() ? std::string() : words[0];

    const SConsoleCommand* command = FindCommand(first.c_str());
    if (command && command->handler)
    {
        if (words.size() > 1 && EqualsNoCase(words[1], "/?"))
            LibPrint(gConsole, "%s: %s", command->name.c_str(), command->description.c_str());
        else
        {
            // The handler gets copies of this piece's words, valid for the call.
            std::vector<std::string> copies = words;
            // The pointers lead into copies, which must not change from here on except through the
            // handler. The closing null is not in the count, as with main's argv.
            std::vector<char*> argv;
            for (std::string& w : copies)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            // Taken out of the entry before the call: a handler may add or remove commands, and
            // the entry that command points to could move or vanish.
            const CommandHandler handler = command->handler;
            handler(static_cast<int>(copies.size()), argv.data());
        }
        handled = true;
    }
    else if (gConsoleVariables && gConsoleVariables->Exists(first.c_str()))
        handled = SetVariableFromWords(words);
    else if (const SConsoleAlias* alias = gConsoleAliases ? gConsoleAliases->Find(first.c_str()) : nullptr;
             alias && !alias->value.empty())
        handled = RunAlias(std::string(alias->value), words);
    else
    {
        std::string message = "\"" + pieceText + "\" : ^5Command not found";
        PrintShown(message);
    }

    if (handled && mScriptStarted && mRecordPiece && !mScriptFull)
    {
        // The extra 1 is the newline: a piece of 4 characters needs 5. The first piece that does
        // not fit ends the recording until NewScript, so no shorter one is added later with a gap
        // before it.
        if (mScript.size() + pieceText.size() + 1 > ScriptLimit)
        {
            mScriptFull = true;
            PrintShown("^5WARNING: The script is full; recording has stopped.");
        }
        else
        {
            mScript += pieceText;
            mScript.push_back('\n');
        }
    }
    return true;
}

bool CConsoleCommandManager::CountPiece()
{
    // Each script line has an alias budget of its own, so scripts that run
    // scripts (through aliases, or recorded from a looping alias) could
    // otherwise multiply one typed line into hours of work.
    if (mPiecesRun > mPieceLimit)
        return false;
    // With a limit of 3, pieces 1 to 3 run, and the fourth raises the count to 4 and prints the
    // warning. From then on the count stays above the limit, and later pieces are refused in
    // silence.
    if (++mPiecesRun <= mPieceLimit)
        return true;
    PrintShown("^5WARNING: this line ran too many commands; the rest of it was skipped.");
    return false;
}

bool CConsoleCommandManager::SetVariableFromWords(const std::vector<std::string>& words)
{
    // RunPiece calls this only for a variable that exists, so the pointer is used without a test.
    SConsoleVariable* v = gConsoleVariables->Find(words[0].c_str());
    if (words.size() < 2)
    {
        LibPrint(gConsole, "\"%s\" : \"%s\" [default: \"%s\"]", v->name.c_str(), v->stringValue.c_str(),
                 v->defaultValue.c_str());
        return true;
    }
    if (v->flags & VAR_PROTECTED)
    {
        PrintShown("^4You are not allowed to modify \"" + v->name + "\".");
        return true;
    }
    // Only the second word is stored; anything after it is ignored. The notes below are printed
    // once the value has changed.
    gConsoleVariables->SetString(v->name.c_str(), words[1].c_str());
    if (v->flags & VAR_RESTART)
        PrintShown(v->name + " will be changed upon restarting.");
    if (v->flags & VAR_DEBUG)
        PrintShown("^1!! DEBUG MODE !! ^0Do enable this variable for debug only.");
    return true;
}

// The depth limit alone is not enough: an alias a with the value "a;a" doubles its runs at each
// level, 2, 4, 8 and so on, so the total is capped as well. RunPiece passes a copy of the value,
// so the line may redefine or remove the very alias it came from.
bool CConsoleCommandManager::RunAlias(const std::string& value, const std::vector<std::string>& words)
{
    CConsoleAliasManager& aliases = *gConsoleAliases;
    if (aliases.mDepth >= AliasDepthLimit || mAliasExpansions >= AliasExpansionLimit)
    {
        PrintShown("^5WARNING: potential infinite recursive loop detected !");
        return true;
    }
    // The depth counts the expansions this one is nested in: up on entering,
    // down on leaving, so ';' or '|' inside an alias cannot reset it.
    ++aliases.mDepth;
    ++mAliasExpansions;
    PrintShown("alias redirection...");
    // With ls standing for loadscript, "ls a.txt" becomes "loadscript a.txt ": the value takes the
    // place of the alias name, and the other words follow it.
    std::string line = value + " ";
    for (std::size_t i = 1; i < words.size(); ++i)
        line += words[i] + " ";
    const bool result = ExecuteLine(line);
    --aliases.mDepth;
    return result;
}

void CConsoleCommandManager::AddHistory(std::string_view line)
{
    mHistory.emplace_back(line.substr(0, MaxLineLength));
    if (mHistory.size() > static_cast<std::size_t>(HistoryLimit))
        mHistory.pop_front();
}

// Counts back from the newest: of three lines, 1 gives index 2 and 3 gives index 0. Anything
// outside the range gives an empty string.
const char* CConsoleCommandManager::GetHistory(int i) const
{
    if (i < 1 || i > HistoryCount())
        return "";
    return mHistory[mHistory.size() - static_cast<std::size_t>(i)].c_str();
}

// Completes the word after the last semicolon, bar or space and keeps the text before it: "x; he"
// has the base "x; " and can give "x; help ". The candidates stay in the object for CompleteNext;
// they are emptied first, so a failed call leaves nothing to step through.
bool CConsoleCommandManager::CompleteFirst(const std::string& text, bool backwards, std::string& result)
{
    mCandidates.clear();
    mCandidate = -1;
    const std::size_t cut = text.find_last_of(";| ");
    const std::string word = cut == std::string::npos ? text : text.substr(cut + 1);
    if (text.empty() || word.empty())
        return false;
    mCompletionBase = text.substr(0, text.size() - word.size());
    // Filled with commands, then variables, then aliases, and reversed below, so aliases are
    // offered first.
    std::vector<std::string> found;
    for (const SConsoleCommand& c : mCommands)
        if (StartsWithNoCase(c.name, word))
            found.push_back(c.name + " ");
    if (gConsoleVariables)
        for (int i = 0; i < gConsoleVariables->Count(); ++i)
            if (StartsWithNoCase(gConsoleVariables->NameAt(i), word))
                found.push_back(std::string(gConsoleVariables->NameAt(i)) + " ");
    if (gConsoleAliases)
        for (int i = 0; i < gConsoleAliases->AliasCount(); ++i)
            if (StartsWithNoCase(gConsoleAliases->AliasNameAt(i), word))
                found.push_back(std::string(gConsoleAliases->AliasNameAt(i)) + " ");
    // Each candidate went to the front of the list as it was found.
    mCandidates.assign(found.rbegin(), found.rend());
    if (mCandidates.empty())
        return false;
    mCandidate = backwards ? static_cast<int>(mCandidates.size()) - 1 : 0;
    result = mCompletionBase + mCandidates[mCandidate];
    return true;
}

bool CConsoleCommandManager::CompleteNext(bool backwards, std::string& result)
{
    if (mCandidates.empty())
        return false;
    const int n = static_cast<int>(mCandidates.size());
    // Adding n - 1 steps back without going below zero: with 3 candidates, 0 becomes 2, and
    // forwards 2 becomes 0.
    mCandidate = backwards ? (mCandidate + n - 1) % n : (mCandidate + 1) % n;
    result = mCompletionBase + mCandidates[mCandidate];
    return true;
}

void CConsoleCommandManager::NewScript()
{
    mScript.clear();
    mScriptStarted = true;
    mScriptFull = false;
}

// A script that was started but is still empty gives an empty file. Saving does not end the
// recording.
bool CConsoleCommandManager::SaveScript(const char* file)
{
    if (!mScriptStarted)
    {
        LibPrint(gConsole, "^5WARNING: No script was started (use newscript first); nothing was written.");
        return false;
    }
    std::FILE* out = std::fopen(PLATFORM::ResolveDataPath(file).c_str(), "w");
    if (!out)
    {
        LibPrint(gConsole, "^1Unable to create file %s", file);
        return false;
    }
    const bool ok = std::fwrite(mScript.data(), 1, mScript.size(), out) == mScript.size();
    // fclose is called first in the test, so the file is closed even after a short write. Its own
    // result counts because buffered data may fail only then.
    if (std::fclose(out) != 0 || !ok)
    {
        LibPrint(gConsole, "^1Unable to write file %s", file);
        return false;
    }
    return true;
}

bool CConsoleCommandManager::LoadScript(const char* file)
{
    const std::string path = PLATFORM::ResolveDataPath(file);
    // Compares resolved paths, so a script that names itself, directly or through another script,
    // is refused instead of looping.
    if (std::find(mRunningScripts.begin(), mRunningScripts.end(), path) != mRunningScripts.end())
    {
        LibPrint(gConsole, "^1Script %s is already running.", file);
        return false;
    }
    // Stops a long chain of different scripts, which the test above lets through.
    if (static_cast<int>(mRunningScripts.size()) >= ScriptNestingLimit)
    {
        LibPrint(gConsole, "^1Unable to run %s: scripts are nested too deeply.", file);
        return false;
    }
    // A folder opens like a file and only fails when read.
    std::ifstream in(path, std::ios::binary);
    if (!in || !PLATFORM::DataFileExists(path))
    {
        LibPrint(gConsole, "^1Unable to open file %s", file);
        return false;
    }
    mRunningScripts.push_back(path);
    // Each line of the script is a line of its own: it gets a whole alias
    // expansion budget, and the line that ran the script gets its own back.
    const int outerExpansions = mAliasExpansions;
    std::string line;
    int number = 0;
    while (PLATFORM::ReadLine(in, line))
    {
        ++number;
        if (line.size() > static_cast<std::size_t>(MaxLineLength))
        {
            LibPrint(gConsole, "^5WARNING: %s line %d is longer than 1024 characters and was cut.", file, number);
            line.resize(MaxLineLength);
        }
        mAliasExpansions = 0;
        ExecuteLine(line);
        // Once the piece budget is spent, further lines would only be refused, so reading stops.
        // The result is still true.
        if (mPiecesRun > mPieceLimit)
            break;
    }
    mAliasExpansions = outerExpansions;
    mRunningScripts.pop_back();
    return true;
}

// LibAddCommand does nothing without a command manager, so that one has to be created first, or
// these three commands are missing.
CConsoleAliasManager::CConsoleAliasManager()
{
    LibAddCommand("alias", CommandAlias, "sets a value to an alias or creates an alias and sets a valueto it");
    LibAddCommand("unalias", CommandUnalias, "destroy an existing alias");
    LibAddCommand("aliaslist", CommandAliasList, "displays a list of all existing aliases");
}

// The three handlers work on the alias manager, so their commands go when it does. If the command
// manager is already gone, there is nothing to remove.
CConsoleAliasManager::~CConsoleAliasManager()
{
    if (gConsoleCommands)
    {
        gConsoleCommands->RemoveCommand("alias");
        gConsoleCommands->RemoveCommand("unalias");
        gConsoleCommands->RemoveCommand("aliaslist");
    }
}

bool CConsoleAliasManager::AddAlias(const char* name, std::string_view value)
{
    if (!name || !*name)
        return false;
    if (std::string_view(name).size() > NameLimit)
    {
        LibPrint(gConsole, "^5WARNING: alias name %s is too long (at most 31 characters).", name);
        return false;
    }
    value = value.substr(0, MaxLineLength);
    // Catches only the direct case. Two aliases that name each other pass here and are stopped by
    // the limits in RunAlias.
    if (EqualsNoCase(name, value))
    {
        LibPrint(gConsole, "definition not valid: alias has same name as its value - recursion fault");
        return false;
    }
    // RunPiece tries commands and variables first, so an alias with such a name would never be
    // reached.
    if (gConsoleCommands && gConsoleCommands->FindCommand(name))
    {
        LibPrint(gConsole, "already defined as command");
        return false;
    }
    if (gConsoleVariables && gConsoleVariables->Exists(name))
    {
        LibPrint(gConsole, "already defined as variable");
        return false;
    }
    const auto a = FindNamed(mAliases, name);
    if (a != mAliases.end())
    {
        // Redefining needs no unalias; the entry keeps its place in the list.
        a->value.assign(value);
        return true;
    }
    mAliases.insert(mAliases.begin(), SConsoleAlias{name, std::string(value)});
    return true;
}

// An unknown name is passed over without a message, unlike in RemoveCommand.
void CConsoleAliasManager::RemoveAlias(const char* name)
{
    const auto it = FindNamed(mAliases, name);
    if (it != mAliases.end())
        mAliases.erase(it);
}

const SConsoleAlias* CConsoleAliasManager::Find(const char* name) const
{
    const auto a = FindNamed(mAliases, name);
    return a != mAliases.end() ? &*a : nullptr;
}

// A missing alias and one with an empty value look the same here; Find tells them apart.
const char* CConsoleAliasManager::GetAlias(const char* name) const
{
    const SConsoleAlias* a = Find(name);
    return a ? a->value.c_str() : "";
}

const char* CConsoleAliasManager::AliasNameAt(int i) const
{
    if (i < 0 || i >= AliasCount())
        return "";
    return mAliases[i].name.c_str();
}

void CConsoleAliasManager::PrintList() const
{
    for (const SConsoleAlias& a : mAliases)
        LibPrint(gConsole, "\t\"%s\" is \"%s\"", a.name.c_str(), a.value.c_str());
}

bool LibAddCommand(const char* name, CommandHandler handler, const char* description)
{
    return gConsoleCommands && gConsoleCommands->AddCommand(name, handler, description);
}

// The command text is a format, so a percent sign meant literally has to be doubled.
bool LibAddAlias(const char* name, const char* format, ...)
{
    if (!gConsoleAliases || !format)
        return false;
    va_list args;
    va_start(args, format);
    const std::string command = FormatLine(format, args);
    va_end(args);
    return gConsoleAliases->AddAlias(name, command);
}
}
