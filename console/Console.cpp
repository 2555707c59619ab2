/*
 * Ties the console library to the game: commands and variables for pausing, a debug text feed,
 * input hooks and the settings file. The constructor starts the library and registers the
 * commands; Draw then does the work of a frame, pausing or resuming the game, printing waiting
 * debug text, drawing, and reporting a new window size. Input hooks translate Windows codes into
 * the library's and tell whether the console used the event. Pausing is shared state: the pause
 * commands and Autopause both work on game_paused and game_autopaused, and both end in
 * SetGameActive.
 */
#include "console/Console.h"

#include "console/ConsoleCommands.h"
#include "console/ConsoleLib.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleVariables.h"
#include "core/DebugStream.h"
#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "gameplay/RoundListing.h"
#include "gameplay/Teams.h"
#include "platform/MessageQueue.h"
#include "platform/WindowMessages.h"
#include "platform/base/DataPath.h"

#include <filesystem>
#include <sstream>

namespace CONSOLE
{
const char* const CConsole::ConfigFile = "data/console/config.ini";
std::vector<CBaseObject*>* CConsole::sTestTargets = nullptr;

namespace
{
void CommandCmd(int count, char** words)
{
    if (count < 2)
    {
        LibPrint(gConsole, "No object name specified.");
        return;
    }
    std::string line;
    // The words arrive already split at blanks and are joined again with single spaces, so a run
    // of blanks inside a quoted name comes out as one.
    for (int i = 1; i < count; ++i)
    {
        if (i > 1)
            line.push_back(' ');
        line += words[i];
    }
    std::string path;
    std::size_t afterQuote = 0;
    if (!QuotedArgument(line, path, &afterQuote) || path.empty())
    {
        LibPrint(gConsole, "No object name specified.");
        return;
    }
    CBaseObject* object = CConsole::FindByPath(CObjectManager::sManager, path);
    if (!object)
    {
        LibPrint(gConsole, "Object not found.");
        return;
    }
    // With the line "A/B" go, quotes included, afterQuote is 5 and start is 6, so the object
    // receives go. When nothing follows that blank, there is no command to send.
    const std::size_t start = afterQuote + 1; // past the quote and one blank
    if (line.size() < start + 1)
    {
        LibPrint(gConsole, "No command found");
        return;
    }
    if (!object->Command(line.substr(start)))
        LibPrint(gConsole, "Command failed.");
}

// One line per team in play: its painted vertices and its share of the
// track, so a session's coverage can be read from the log.
void CommandCoverage(int, char**)
{
    const int teams = BEHAVIOR::GetTeamCount();
    if (teams <= 0)
    {
        LibPrint(gConsole, "No teams are in play.");
        return;
    }
    for (int t = 0; t < teams; ++t)
        LibPrint(gConsole, "Team %d: %d vertices, %.4f of the track", t + 1, BEHAVIOR::gTeamCoverage.GetCount(t),
                 static_cast<double>(BEHAVIOR::gTeamCoverage.GetPercent(t)));
}

// Setting game_autopaused as well marks the open console as already dealt with. When it closes,
// Autopause clears that mark but finds game_paused at 1, so the game stays stopped.
void CommandPause(int, char**)
{
    gConsoleVariables->SetFloat("game_autopaused", 1.0f);
    gConsoleVariables->SetFloat("game_paused", 1.0f);
    CConsole::SetGameActive(false);
    LibPrint(gConsole, "Game paused.");
}

// game_autopaused goes to 1 here too: with both variables at 0 and the console still open, the
// next Autopause would stop the game again at once.
void CommandUnpause(int, char**)
{
    gConsoleVariables->SetFloat("game_autopaused", 1.0f);
    gConsoleVariables->SetFloat("game_paused", 0.0f);
    CConsole::SetGameActive(true);
    LibPrint(gConsole, "Game unpaused.");
}

void CommandQuit(int, char**) { PLATFORM::PostQuitMessage(0); }

void CommandRound(int, char**)
{
    for (const std::string& line : BEHAVIOR::RoundStateLines())
        LibPrint(gConsole, "%s", line.c_str());
}
}

namespace
{
// Anything at the path (a file without read permission, a directory): only
// a file that is not there at all may be created at exit.
bool ConfigFileIsThere()
{
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as there.
    // With the error code a failure does not throw; unless the path is missing, it answers true.
    const auto status = std::filesystem::symlink_status(PLATFORM::ResolveDataPath(CConsole::ConfigFile), error);
    return status.type() != std::filesystem::file_type::not_found;
}
}

CConsole::CConsole(int width, int height) : CBaseObject("Console", OBJECT_TYPE_NONE)
{
    SetDeletable(false); // the manager keeps a pointer to it
    // One library per process: a second console object leaves it to the first.
    const bool first = gConsole == nullptr;
    LibInit(width, height);
    // Only the object that found no console and got one owns the library. The flag decides later
    // whether it draws, saves and shuts down.
    mLibraryRunning = first && gConsole != nullptr;
    if (!mLibraryRunning)
        return;
    LibAddAlias("ls", "loadscript");
    LibAddCommand("cmd", CommandCmd, nullptr);
    gConsoleCommands->SetDescription("cmd", "Run a command on an object");
    LibAddCommand("coverage", CommandCoverage, nullptr);
    gConsoleCommands->SetDescription("coverage", "Lists the painted share of each team");
    LibAddCommand("pause", CommandPause, nullptr);
    gConsoleCommands->SetDescription("pause", "Pauses the game manually");
    LibAddCommand("quit", CommandQuit, nullptr);
    gConsoleCommands->SetDescription("quit", "Close the application");
    LibAddAlias("exit", "quit");
    LibAddCommand("round", CommandRound, nullptr);
    gConsoleCommands->SetDescription("round", "Lists the round: time left, team shares, turrets and pads");
    LibAddCommand("unpause", CommandUnpause, nullptr);
    gConsoleCommands->SetDescription("unpause", "Unpauses the game manually");

    gConsole->LoadFont("data/console/sans-14.font", 1);
    gConsole->LoadFont("data/console/sans-12.font", 2);
    gConsole->SetState(StateOpen);
    gConsole->Close();
    gConsole->LoadSkin("data/console/default.skin");

    LibPrint(gConsole, "Console library %s", "0.4.2");
    LibPrint(gConsole, "Using DevIL %s", DevILVersionText());
    LibPrint(gConsole, "Console initialization successful");
    LibPrint(gConsole, "<b>---------------------------------------------------------------</b>");

    // Two of the three hold the state of this run; game_autopause is a setting, and the only one
    // flagged to persist.
    LibAddVariable("game_autopaused", 0, 0);
    LibAddVariable("game_autopause", 1, VAR_PERSISTENT);
    LibAddVariable("game_paused", 0, 0);
    // A missing file is no error: the flag stays false and the exit may create it. Only a file
    // that is there but fails to load sets mKeepConfigFile.
    if (!gConsoleVariables->ExecConfig(ConfigFile) && ConfigFileIsThere())
    {
        mKeepConfigFile = true;
        LibPrint(gConsole, "^1%s cannot be read; it is left as it is, and the settings are not saved at exit.",
                 ConfigFile);
    }

    mReportedWidth = mWindowWidth = width;
    mReportedHeight = mWindowHeight = height;
}

// Settings are saved first, while the library that holds them still runs. An object that does not
// own the library does neither and leaves both to the owner.
CConsole::~CConsole()
{
    if (mLibraryRunning && gConsoleVariables && !mKeepConfigFile)
        gConsoleVariables->SavePersistent(ConfigFile, "w");
    if (mLibraryRunning)
        LibShutdown();
}

// Read anew on each call, so a change of level is picked up. Without an object manager the list is
// empty and pausing touches nothing.
std::vector<CBaseObject*> CConsole::PauseTargets()
{
    if (sTestTargets)
        return *sTestTargets;
    std::vector<CBaseObject*> targets;
    if (CObjectManager* manager = CObjectManager::sManager)
    {
        if (manager->mPhysics)
            targets.push_back(manager->mPhysics);
        if (manager->mCurrentLevel)
            targets.push_back(manager->mCurrentLevel);
    }
    return targets;
}

// Changes only the active bit and keeps an object's other state bits. It leaves the pause
// variables alone, so a caller has to set them to match, or Autopause decides from an outdated
// state.
void CConsole::SetGameActive(bool active)
{
    for (CBaseObject* target : PauseTargets())
    {
        if (active)
            target->mState |= OBJECT_STATE_ACTIVE;
        else
            target->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_ACTIVE);
    }
}

// Runs each frame but acts only on changes. game_autopaused at 1 means this opening has been
// handled; game_paused at 1 means a pause by command. Opening with both at 0 sets the first to 1
// and stops the game; closing sets it back and restarts it. Opening while game_paused is 1 changes
// nothing, so that pause outlives the console.
void CConsole::Autopause()
{
    if (!gConsole || !gConsoleVariables || gConsoleVariables->GetInt("game_autopause") == 0)
        return;
    const int state = gConsole->GetState();
    if (state == StateOpen || state == StateOpening)
    {
        if (gConsoleVariables->GetInt("game_autopaused") == 0 && gConsoleVariables->GetInt("game_paused") == 0)
        {
            gConsoleVariables->SetInt("game_autopaused", 1);
            SetGameActive(false);
            LibPrint(gConsole, "Paused by autopause.");
        }
    }
    else if (gConsoleVariables->GetInt("game_autopaused") != 0)
    {
        gConsoleVariables->SetInt("game_autopaused", 0);
        if (gConsoleVariables->GetInt("game_paused") == 0)
        {
            SetGameActive(true);
            LibPrint(gConsole, "Unpaused by autopause.");
        }
    }
}

void CConsole::DrainDebugStream()
{
    // Everything written since the last frame; the stream is emptied and its
    // state cleared, so it never grows and ends where its text ends.
    const std::string text = CORE::DrainDebugStream();
    std::string line;
    line.reserve(300);
    for (char c : text)
    {
        if (c == '\n')
        {
            LibPrintText(gConsole, line);
            line.clear();
        }
        else
            line.push_back(c);
    }
    if (!line.empty())
        LibPrintText(gConsole, line);
}

// Compares sizes instead of printing from ResizeWindow, so several size messages between two
// frames give one line, and a size that has returned to the old one gives none.
void CConsole::ReportResize()
{
    if (mWindowWidth == mReportedWidth && mWindowHeight == mReportedHeight)
        return;
    Append("Window resized to ").Append(mWindowWidth).Append(" by ").Append(mWindowHeight).Append(".");
    FlushText();
    mReportedWidth = mWindowWidth;
    mReportedHeight = mWindowHeight;
}

// Autopause and the debug text come before the library draws, so their lines can show in this
// frame; a resize is reported afterwards and waits for the next.
void CConsole::Draw()
{
    if (!mLibraryRunning || !gConsole)
        return;
    Autopause();
    DrainDebugStream();
    gConsole->Draw();
    ReportResize();
}

int CConsole::SpecialKeyCode(int virtualKey)
{
    switch (virtualKey)
    {
    case 33: return KeyPageUp;
    case 34: return KeyPageDown;
    case 35: return KeyEnd;
    case 36: return KeyHome;
    case 37: return KeyLeft;
    case 38: return KeyUp;
    case 39: return KeyRight;
    case 40: return KeyDown;
    case 45: return KeyInsert;
    default: return -1;
    }
}

// Buttons count 0 left, 1 middle, 2 right; state is 0 for down and 1 for up. On false both outputs
// keep their old values.
bool CConsole::MouseMessage(unsigned message, int& button, int& state)
{
    switch (message)
    {
    case PLATFORM::WM_LBUTTONDOWN: button = 0; state = 0; return true;
    case PLATFORM::WM_LBUTTONUP: button = 0; state = 1; return true;
    case PLATFORM::WM_RBUTTONDOWN: button = 2; state = 0; return true;
    case PLATFORM::WM_RBUTTONUP: button = 2; state = 1; return true;
    case PLATFORM::WM_MBUTTONDOWN: button = 1; state = 0; return true;
    case PLATFORM::WM_MBUTTONUP: button = 1; state = 1; return true;
    default: return false;
    }
}

bool CConsole::Keyboard(unsigned char key, int x, int y) { return gConsole && gConsole->Key(key, x, y) > 0; }

bool CConsole::VirtualKey(int virtualKey, int x, int y)
{
    if (!gConsole)
        return false;
    if (virtualKey == 27)
    {
        // The character message that follows does the console's work; the
        // key itself must not reach the game while the console has the input.
        return TakesKeyboard();
    }
    const int code = SpecialKeyCode(virtualKey);
    if (code < 0)
        return false;
    return gConsole->SpecialKey(static_cast<unsigned char>(code), x, y) > 0;
}

bool CConsole::TakesKeyboard()
{
    if (!gConsole)
        return false;
    const int state = gConsole->GetState();
    return gConsole->InputActive() && (state == StateOpen || state == StateOpening);
}

bool CConsole::MouseButton(unsigned message, int x, int y)
{
    int button = 0, state = 0;
    if (!gConsole || !MouseMessage(message, button, state))
        return false;
    return gConsole->MouseButton(button, state, x, y) != 0;
}

bool CConsole::MouseMove(int x, int y) { return gConsole && gConsole->MouseMove(x, y) > 0; }

void CConsole::ResizeWindow(int width, int height)
{
    if (!mLibraryRunning || !gConsole)
        return;
    gConsole->Resize(width, height);
    mWindowWidth = width;
    mWindowHeight = height;
}

// Walks down one component at a time. For "Level/Car" it finds Level below root, then goes on at
// index 6 and finds Car below that. The search starts under root, so root's own name matches only
// as the whole path. A trailing slash is ignored, and a component that is not found gives null.
CBaseObject* CConsole::FindByPath(CBaseObject* root, const std::string& path)
{
    if (!root || path.empty())
        return nullptr;
    if (path == root->mName)
        return root;
    CBaseObject* found = root;
    std::size_t start = 0;
    while (start < path.size())
    {
        // A component is never empty: the next '/' is looked for from one
        // character after its start.
        std::size_t slash = path.find('/', start + 1);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string component = path.substr(start, slash - start);
        CBaseObject* next = found->FindChild(component);
        if (!next)
            next = found->FindObject(component);
        if (!next)
            return nullptr;
        found = next;
        start = slash + 1;
    }
    return found;
}

void CConsole::Print(const std::string& text) { LibPrintText(gConsole, text); }

// While there is no variable store, the setters do nothing and the getters return an empty string
// or zero.
void CConsole::SetVariable(const std::string& name, const std::string& value)
{
    if (gConsoleVariables)
        gConsoleVariables->SetString(name.c_str(), value.c_str());
}

void CConsole::SetVariable(const std::string& name, float value)
{
    if (gConsoleVariables)
        gConsoleVariables->SetFloat(name.c_str(), value);
}

void CConsole::SetVariable(const std::string& name, int value)
{
    if (gConsoleVariables)
        gConsoleVariables->SetInt(name.c_str(), value);
}

std::string CConsole::GetString(const std::string& name) const
{
    return gConsoleVariables ? gConsoleVariables->GetString(name.c_str()) : "";
}

float CConsole::GetFloat(const std::string& name) const
{
    return gConsoleVariables ? gConsoleVariables->GetFloat(name.c_str()) : 0.0f;
}

int CConsole::GetInt(const std::string& name) const
{
    return gConsoleVariables ? gConsoleVariables->GetInt(name.c_str()) : 0;
}

CConsole& CConsole::Append(const std::string& text)
{
    mPendingText += text;
    return *this;
}

CConsole& CConsole::Append(int value)
{
    mPendingText += std::to_string(value);
    return *this;
}

// Stream formatting keeps the text short: 0.5 gives "0.5", where std::to_string would give
// "0.500000".
CConsole& CConsole::Append(float value)
{
    std::ostringstream s;
    s << value;
    mPendingText += s.str();
    return *this;
}

// Prints what the Append calls have gathered as one text and empties the buffer for the next
// chain. Until this is called the text stays pending, across frames too.
void CConsole::FlushText()
{
    LibPrintText(gConsole, mPendingText);
    mPendingText.clear();
}
}
