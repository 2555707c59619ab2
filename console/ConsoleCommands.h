#pragma once
#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace CONSOLE
{
using CommandHandler = void (*)(int count, char** words);

// ASCII-only, case-insensitive comparisons (never the locale's).
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

struct SConsoleCommand
{
    std::string name;
    CommandHandler handler = nullptr;
    std::string description;
    bool hasDescription = false;
};

// The command table, the executor, the history, Tab completion and scripts.
class CConsoleCommandManager
{
public:
    static constexpr int HistoryLimit = 512;           // oldest entries are dropped beyond this
    static constexpr std::size_t ScriptLimit = 1050624; // characters a recorded script holds
    static constexpr int ScriptNestingLimit = 8;        // scripts running inside scripts
    static constexpr int AliasDepthLimit = 16;          // nested alias expansions
    static constexpr int AliasExpansionLimit = 256;     // alias expansions for one typed or script line
    static constexpr int PieceLimit = 16384;            // pieces one typed line runs, its scripts' included
    static constexpr std::size_t OutputLimit = 4u << 20; // characters one typed line prints, its scripts' included

    CConsoleCommandManager(); // registers the built-in commands
    ~CConsoleCommandManager() = default;

    bool AddCommand(const char* name, CommandHandler handler, const char* description);
    void SetDescription(const char* name, const char* text);
    void RemoveCommand(const char* name);
    const SConsoleCommand* FindCommand(const char* name) const;
    int CommandCount() const { return static_cast<int>(mCommands.size()); }
    const SConsoleCommand& CommandAt(int i) const { return mCommands[i]; }

    // Runs a line given by code, printf-formatted (at most 1024 characters).
    bool Execute(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Runs a line as it stands (typed lines, script lines, alias values).
    bool ExecuteLine(std::string_view line);
    // Pieces the last typed line ran, its scripts' and aliases' included
    // (one more than the limit when it ran out).
    int PiecesRun() const { return mPiecesRun; }
    // The game keeps PieceLimit; a caller that types very many lines, such as
    // the fuzzing target, may lower it so that a looping line ends sooner
    // (0 gives PieceLimit back).
    void SetPieceLimit(int limit) { mPieceLimit = limit > 0 ? limit : PieceLimit; }

    void AddHistory(std::string_view line);
    // 1 = newest; 0 or out of range gives the empty text.
    const char* GetHistory(int i) const;
    int HistoryCount() const { return static_cast<int>(mHistory.size()); }
    void SetHistoryEnabled(bool on) { mHistoryEnabled = on; }
    bool HistoryEnabled() const { return mHistoryEnabled; }

    bool IsPiping() const { return mPiped; }
    void CollectOutput(std::string_view text);
    // The lines the running pipe piece collected so far.
    const std::vector<std::string>* CurrentCollection() const { return mCollection; }

    bool GetEcho() const { return mEcho; }
    void SetEcho(bool on) { mEcho = on; }

    // Tab completion of the edit line; both return the new edit line text,
    // or nothing (empty optional is signalled by false) when nothing changes.
    bool CompleteFirst(const std::string& text, bool backwards, std::string& result);
    bool CompleteNext(bool backwards, std::string& result);
    const std::vector<std::string>& Candidates() const { return mCandidates; }

    // Scripts.
    void NewScript();
    bool SaveScript(const char* file);
    bool LoadScript(const char* file);
    bool ScriptStarted() const { return mScriptStarted; }
    const std::string& ScriptText() const { return mScript; }
    // The running piece is not recorded in the script.
    void DontRecord() { mRecordPiece = false; }

    // Prints an executor message even while a pipe collects output.
    void PrintShown(std::string_view text);
    // Every printed text of a running line (shown, logged or collected by a
    // pipe) takes its size from the line's OutputLimit; false once that is
    // spent, the first refusal printing one line that says the rest of the
    // line's output is dropped. Text printed outside a line is not counted.
    bool TakeOutput(std::size_t size);

private:
    bool RunStatement(std::string_view statement);
    bool RunPiece(std::string_view piece, bool& handled);
    bool CountPiece();
    bool RunAlias(const std::string& value, const std::vector<std::string>& words);
    bool SetVariableFromWords(const std::vector<std::string>& words);

    std::vector<SConsoleCommand> mCommands; // newest first
    std::deque<std::string> mHistory;       // newest last
    bool mPiped = false;
    std::vector<std::string>* mCollection = nullptr;
    bool mEcho = true;
    bool mHistoryEnabled = true;
    int mExecuteDepth = 0;
    int mAliasExpansions = 0;
    int mPiecesRun = 0;
    int mPieceLimit = PieceLimit;
    std::size_t mOutputTaken = 0;
    bool mOutputDropped = false;
    bool mSayingDropped = false;

    std::string mScript;
    bool mScriptStarted = false;
    bool mScriptFull = false;
    bool mRecordPiece = false;
    std::vector<std::string> mRunningScripts;

    std::vector<std::string> mCandidates;
    std::string mCompletionBase;
    int mCandidate = -1;

    friend class CConsoleAliasManager;
};

struct SConsoleAlias
{
    std::string name;
    std::string value;
};

class CConsoleAliasManager
{
public:
    static constexpr std::size_t NameLimit = 31;

    CConsoleAliasManager();  // registers "alias", "unalias", "aliaslist"
    ~CConsoleAliasManager(); // removes them again

    bool AddAlias(const char* name, std::string_view value);
    void RemoveAlias(const char* name);
    const SConsoleAlias* Find(const char* name) const;
    const char* GetAlias(const char* name) const;
    int AliasCount() const { return static_cast<int>(mAliases.size()); }
    const char* AliasNameAt(int i) const;
    void PrintList() const;

    // Nested expansions of the running line.
    int mDepth = 0;

private:
    std::vector<SConsoleAlias> mAliases; // newest first
};

bool LibAddCommand(const char* name, CommandHandler handler, const char* description);
bool LibAddAlias(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
}
