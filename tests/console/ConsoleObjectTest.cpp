/*
 * Runs a real CConsole in a temporary working directory and judges it by the lines it prints, the
 * files it leaves and the values its static message handlers return. The fixture copies in the
 * console's data, installs a manual clock and two plain objects as pause targets, then builds the
 * console; commands go in through gConsoleCommands and replies come back through Printed.
 * Autopause, DrainDebugStream and ReportResize are called by the tests themselves, so state is
 * changed first and the effect checked after the call. Destroying mConsole saves the settings, so
 * a restart is a reset followed by a new object.
 */
#include "ConsoleTestSupport.h"

#include "console/Console.h"
#include "console/ConsoleSkin.h"
#include "core/DebugStream.h"
#include "core/ObjectManager.h"

using namespace CONSOLE;
using namespace CONSOLETEST;

// The game's console object over the generated fonts and skin.
class ConsoleObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data must be in place before the console is built, since its files are found by
        // paths relative to the working directory. mDir has already made data/console, which the
        // copy fills.
        fs::copy(fs::path(TT_RUNTIME_DIR) / "data/console", "data/console", fs::copy_options::recursive);
        // Without this the log would count as started by an earlier test in the same process, and
        // the console would append to it instead of starting a page.
        CConsoleLog::ForgetStarted();
        PLATFORM::SetClock(&mClock);
        SetBeepHandler(CountBeep);
        CORE::DrainDebugStream();
        CConsole::SetPauseTargetsForTests(&mTargets);
        mConsole = std::make_unique<CConsole>(800, 600);
    }
    void TearDown() override
    {
        // The console goes first, while the clock and the targets it was given still exist; then
        // the globals let go of fixture members that are about to die.
        mConsole.reset();
        CConsole::SetPauseTargetsForTests(nullptr);
        SetBeepHandler(nullptr);
        PLATFORM::SetClock(nullptr);
    }
    std::vector<std::string> Printed()
    {
        std::vector<std::string> lines;
        // mSeen is an index into the output list, so a call returns just the lines added since the
        // one before. A test that builds a new console has to set it back to 0 to see the lines of
        // the start.
        for (int i = mSeen; i < gConsole->OutputCount(); ++i)
            lines.push_back(gConsole->OutputLine(i).Text());
        mSeen = gConsole->OutputCount();
        return lines;
    }
    // Paused and Running are not opposites: with one target stopped and the other active both are
    // false, so a half-applied pause fails either check.
    bool Paused() const { return !mPhysics.IsActive() && !mLevel.IsActive(); }
    bool Running() const { return mPhysics.IsActive() && mLevel.IsActive(); }
    void Run(const std::string& line) { gConsoleCommands->ExecuteLine(line); }

    CTempDir mDir;
    PLATFORM::CManualClock mClock;
    CBaseObject mPhysics{"Physics Engine"};
    CBaseObject mLevel{"Race"};
    std::vector<CBaseObject*> mTargets{&mPhysics, &mLevel};
    std::unique_ptr<CConsole> mConsole;
    int mSeen = 0;
};

TEST_F(ConsoleObject, StartsClosedWithItsCommandsVariablesAndAssets)
{
    const auto lines = Printed();
    EXPECT_TRUE(Contains(lines, "Console library 0.4.2"));
    EXPECT_TRUE(Contains(lines, std::string("Using DevIL ") + DevILVersionText()));
    EXPECT_TRUE(Contains(lines, "Console initialization successful"));
    EXPECT_TRUE(Contains(lines, std::string(63, '-')));
    EXPECT_EQ(gConsole->GetState(), StateClosed);
    ASSERT_NE(gConsole->MainFont(), nullptr);
    EXPECT_GT(gConsole->MainFont()->GetHeight(), 10);
    EXPECT_GT(gConsole->MainFont()->GetCharWidth('W'), 0.0f);
    EXPECT_TRUE(gConsole->Skin().Loaded());
    EXPECT_EQ(mConsole->mName, "Console");
    for (const char* name : {"cmd", "pause", "unpause", "quit"})
        EXPECT_NE(gConsoleCommands->FindCommand(name), nullptr) << name;
    EXPECT_STREQ(gConsoleAliases->GetAlias("exit"), "quit");
    EXPECT_STREQ(gConsoleAliases->GetAlias("ls"), "loadscript");
    EXPECT_EQ(gConsoleVariables->GetInt("game_autopause"), 1);
    const std::string page = ReadFile("data/console/logfile.html");
    EXPECT_NE(page.find("Console initialization successful"), std::string::npos);
}

TEST_F(ConsoleObject, AutopauseFollowsTheConsoleAndThePauseCommands)
{
    Printed();
    gConsole->Toggle();
    mConsole->Autopause();
    EXPECT_TRUE(Paused());
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Paused by autopause."}));
    gConsole->Close();
    mConsole->Autopause();
    EXPECT_TRUE(Running());
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Unpaused by autopause."}));

    // "pause" in the open console: closing leaves the game paused, silently.
    gConsole->Toggle();
    mConsole->Autopause();
    // A pause asked for by command outranks autopause: after Close the next Autopause neither
    // resumes the game nor prints. With the leading @ the reply is the one line printed, as the
    // exact comparison after @unpause needs.
    Run("@pause");
    EXPECT_TRUE(Paused());
    gConsole->Close();
    Printed();
    mConsole->Autopause();
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Printed().empty());
    Run("@unpause");
    EXPECT_TRUE(Running());
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Game unpaused."}));
    mConsole->Autopause(); // closed: reports the (already running) game
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Unpaused by autopause."}));

    // "unpause" in the open console runs the game while the console stays open.
    gConsole->Toggle();
    mConsole->Autopause();
    Run("@unpause");
    // The console is still open here, yet a second Autopause must not undo the player's unpause.
    mConsole->Autopause();
    EXPECT_TRUE(Running());
    gConsole->Close();
    Printed();
    mConsole->Autopause();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Unpaused by autopause."}));

    // Without autopause the console leaves the pause alone.
    Run("@game_autopause 0");
    gConsole->Toggle();
    mConsole->Autopause();
    EXPECT_TRUE(Running());
    gConsole->Close();
    mConsole->Autopause();
    EXPECT_TRUE(Running());
}

TEST_F(ConsoleObject, PersistentVariablesSurviveARestart)
{
    Run("@game_autopause 0");
    Run("@cons_consoleKey 178");
    mConsole.reset();
    // cons_enablelog was not touched and is still written: the file holds the persistent variables
    // with their current values, changed or not.
    EXPECT_EQ(ReadFile("data/console/config.ini"),
              "// persistent variables\ngame_autopause 0\ncons_enablelog 1\ncons_consoleKey 178\n");
    mConsole = std::make_unique<CConsole>(800, 600);
    EXPECT_EQ(gConsoleVariables->GetInt("game_autopause"), 0);
    // The default key is 96, so 178 opening the console proves that the setting was read back from
    // the file.
    EXPECT_EQ(CConsole::Keyboard(178, 0, 0), true);
    EXPECT_EQ(gConsole->GetState(), StateOpen);
    // The restarted library appended to the log of this process.
    const std::string page = ReadFile("data/console/logfile.html");
    // find gives the first match and rfind the last; they differ when the text is there at least
    // twice, once for each start.
    EXPECT_NE(page.find("Console initialization successful"), page.rfind("Console initialization successful"));
}

// A configuration file the game cannot read is the player's: the exit
// leaves it as it is instead of putting the defaults in its place (a
// directory stands in for any unreadable file: the tests may run as root,
// whom no permission stops). A file that is not there at all is written.
TEST_F(ConsoleObject, AConfigurationFileThatCannotBeReadIsNotOverwritten)
{
    mConsole.reset();
    const std::string config = "data/console/config.ini";
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::function<bool()> kept;
    };
    // The directory case also checks the file inside, so emptying the directory would be noticed.
    // The link points at a missing target: a check that follows links would take it for a missing
    // file, which may be written, while is_symlink looks at the link itself.
    const Case cases[] = {
        {"a directory",
         [&] {
             fs::create_directory(config);
             WriteFile(config + "/keep", "x");
         },
         [&] { return fs::is_directory(config) && ReadFile(config + "/keep") == "x"; }},
        {"a link to a file on a disk that is not there",
         [&] { fs::create_symlink("/nonexistent-disk/config.ini", config); },
         [&] { return fs::is_symlink(config); }},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(config);
        c.make();
        mSeen = 0;
        mConsole = std::make_unique<CConsole>(800, 600);
        EXPECT_TRUE(Contains(Printed(), "^1data/console/config.ini cannot be read; it is left as it is, and the "
                                        "settings are not saved at exit."))
            << c.what;
        mConsole.reset();
        EXPECT_TRUE(c.kept()) << c.what;
    }

    fs::remove_all(config);
    mConsole = std::make_unique<CConsole>(800, 600);
    mConsole.reset();
    EXPECT_EQ(ReadFile(config), "// persistent variables\ngame_autopause 1\ncons_enablelog 1\ncons_consoleKey 96\n");
    mConsole = std::make_unique<CConsole>(800, 600);
}

TEST_F(ConsoleObject, DebugStreamLinesAppearInTheConsole)
{
    Printed();
    CBaseObject::sDebugOut << "first line\n50% done\nno line feed";
    // Where char is signed, the byte 0xFF has the value -1, the same as EOF, so a stream buffer
    // that passes it on unconverted would lose it. The text also continues the unfinished line,
    // which the drain then prints without waiting for a line feed.
    CBaseObject::sDebugOut << '\xFF' << "after 255";
    mConsole->DrainDebugStream();
    // The literal is split because the a and f of "after" are hexadecimal digits and would be read
    // as part of the escape.
    EXPECT_EQ(Printed(), (std::vector<std::string>{"first line", "50% done", "no line feed\xFF" "after 255"}));
    mConsole->DrainDebugStream();
    EXPECT_TRUE(Printed().empty());
    CBaseObject::sDebugOut << "again\n";
    mConsole->DrainDebugStream();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"again"}));
}

TEST_F(ConsoleObject, WindowResizeIsReportedOnce)
{
    Printed();
    mConsole->ReportResize();
    EXPECT_TRUE(Printed().empty());
    mConsole->ResizeWindow(1024, 768);
    mConsole->ReportResize();
    mConsole->ReportResize();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Window resized to 1024 by 768."}));
}

TEST_F(ConsoleObject, KeyAndMouseMessageTables)
{
    const int keys[][2] = {{33, KeyPageUp}, {34, KeyPageDown}, {35, KeyEnd}, {36, KeyHome}, {37, KeyLeft},
                           {38, KeyUp},     {39, KeyRight},    {40, KeyDown}, {45, KeyInsert},
                           {0x70, -1},      {46, -1},          {13, -1}};
    for (const auto& k : keys)
        EXPECT_EQ(CConsole::SpecialKeyCode(k[0]), k[1]) << k[0];

    // Columns are message, button and state, with 0 for a press and 1 for a release. The buttons
    // come in the order 0, 2, 1, so they cannot be counted off from the message number.
    const unsigned messages[][3] = {{0x201, 0, 0}, {0x202, 0, 1}, {0x204, 2, 0},
                                    {0x205, 2, 1}, {0x207, 1, 0}, {0x208, 1, 1}};
    for (const auto& m : messages)
    {
        int button = -1, state = -1;
        ASSERT_TRUE(CConsole::MouseMessage(m[0], button, state));
        EXPECT_EQ(button, static_cast<int>(m[1]));
        EXPECT_EQ(state, static_cast<int>(m[2]));
    }
    int button = 0, state = 0;
    EXPECT_FALSE(CConsole::MouseMessage(0x203, button, state)); // a double click
    EXPECT_FALSE(CConsole::MouseButton(0x203, 10, 10));

    // Closed, the console lets the navigation keys and Escape through.
    EXPECT_FALSE(CConsole::VirtualKey(33, 0, 0));
    EXPECT_FALSE(CConsole::VirtualKey(27, 0, 0));
    EXPECT_TRUE(CConsole::Keyboard(96, 0, 0)); // the console key opens it
    EXPECT_TRUE(CConsole::VirtualKey(33, 0, 0));
    EXPECT_FALSE(CConsole::VirtualKey(0x70, 0, 0));
    EXPECT_FALSE(CConsole::VirtualKey(46, 0, 0));
    // Escape belongs to the console while it has the input.
    EXPECT_TRUE(CConsole::VirtualKey(27, 0, 0));
    EXPECT_TRUE(CConsole::Keyboard(27, 0, 0));
    EXPECT_EQ(gConsole->GetState(), StateClosed);
    EXPECT_FALSE(CConsole::VirtualKey(27, 0, 0));
}

TEST(ConsoleObjectPath, ResolvesDirectChildrenBeforeTheTreeSearch)
{
    CBaseObject* root = new CBaseObject("System");
    CBaseObject* graphics = new CBaseObject("Graphics Engine");
    CBaseObject* graphicsResources = new CBaseObject("Resources");
    CBaseObject* resources = new CBaseObject("Resources");
    CBaseObject* levels = new CBaseObject("Levels");
    CBaseObject* deep = new CBaseObject("Deep");
    // Graphics Engine, with a Resources of its own, is linked before the root's Resources. A plain
    // tree search could meet the nested one first, so the path "Resources" checks that direct
    // children win.
    graphics->LinkNewChildren(graphicsResources);
    root->LinkNewChildren(graphics);
    root->LinkNewChildren(resources);
    resources->LinkNewChildren(levels);
    levels->LinkNewChildren(deep);
    struct SCase
    {
        const char* path;
        CBaseObject* object;
    } cases[] = {
        {"System", root},
        {"Resources", resources},
        {"Resources/Levels", levels},
        {"Resources/Deep", deep},  // found by the subtree search
        {"Graphics Engine/Resources", graphicsResources},
        {"Nowhere", nullptr},
        {"Resources/Nowhere", nullptr},
        {"", nullptr},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CConsole::FindByPath(root, c.path), c.object) << c.path;
    delete root;
}

TEST_F(ConsoleObject, CmdRunsACommandOnAnObjectByPath)
{
    WriteFile("data/setup.dat", "[Data/graphics/graphicsinit.dat]\n[unused]\n[data/levels.obt]\n[Start]\n");
    WriteFile("data/levels.obt", "[MLV [LVL [BAS \"Start\" N A] \"\" \"\" \"\" 0 ] ]\n");
    CObjectManager::SOptions headless;
    headless.createWindow = false;
    std::unique_ptr<CObjectManager> manager(new CObjectManager("data/setup.dat", headless));
    ASSERT_EQ(CObjectManager::sManager, manager.get());
    mConsole->DrainDebugStream();
    Run("echo off");
    Printed();
    // The object name must be in quotes: Timers without them counts as no name, the same as an
    // empty pair. A missing command, an unknown command and an unknown path have replies of their
    // own. An empty replies list means that the absence of a failure is checked instead.
    struct SCase
    {
        const char* line;
        std::vector<std::string> replies;
    } cases[] = {
        {"cmd \"Resources/Levels\" expand", {"Object expanded."}},
        {"cmd \"System\" debug", {}},
        {"cmd \"Timers\"", {"No command found"}},
        {"cmd \"Timers\" x", {"Command failed."}},
        {"cmd Timers pause", {"No object name specified."}},
        {"cmd \"\" pause", {"No object name specified."}},
        {"cmd", {"No object name specified."}},
        {"cmd \"Nowhere\" pause", {"Object not found."}},
    };
    for (const SCase& c : cases)
    {
        Run(c.line);
        mConsole->DrainDebugStream(); // the object's own reply comes through the stream
        const auto lines = Printed();
        if (c.replies.empty())
        {
            EXPECT_FALSE(Contains(lines, "Command failed.")) << c.line;
        }
        for (const std::string& r : c.replies)
            EXPECT_TRUE(Contains(lines, r)) << c.line << " -> " << (lines.empty() ? "" : lines.back());
    }
    // Destroyed here and not at the end of the scope, so that whatever it writes to the debug
    // stream on the way out is discarded by the drain and not left for the next test.
    manager.reset();
    CORE::DrainDebugStream();
}
