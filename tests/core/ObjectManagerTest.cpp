/*
 * Runs a whole object manager without a window, on a small data tree written to a temporary
 * directory, and checks level loading, switching, input and console commands. A loader thread
 * reads a level's files while the test calls Update turn by turn, so tests must pump turns until
 * the level is loaded before looking into it. The level "Slow" reads from a FIFO, which holds the
 * loader at a known point until the test writes to it. Keys and mouse events go straight into
 * ProcessMessage. The manager is reached through the static sManager, which the fixture deletes
 * after each test.
 */
#include "core/GameLevel.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace PLATFORM;

namespace
{
// The stream is a temporary, so the text is flushed and the file closed before the function
// returns.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Direct children only, in link order, so comparisons also fix the order in which they were
// attached.
std::string ChildNames(CBaseObject* parent)
{
    std::string out;
    for (CBaseObject* c = parent->mChild; c; c = c->mNext)
        out += (out.empty() ? "" : ", ") + c->mName;
    return out;
}

// A car of a race level (under its game world) that takes an id of a kind.
std::string Car(const std::string& name, const std::string& idBehaviour)
{
    // The single leading tab puts the car one level below the unindented "Game World" block.
    return "\t[WOR [GAM [BAS \"" + name + "\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"\" \"\" \"" +
           idBehaviour + "\"]\n";
}
// Ends with a newline after a block two tabs deep, so a car appended to it attaches to "Game
// World" and not to "Terrain".
const std::string Ground = "[BAS \"Game World\" N A]\n\t[BAS \"Ground Map\" N A]\n\t\t[BAS \"Terrain\" N A]\n";

// A data tree with a menu and a race level; the race level's second object
// file can be a FIFO so the loader thread waits until the test writes to it.
class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The third entry names the level list and the fourth the level to start with.
        Write("data/setup.dat", "[Data/graphics/graphicsinit.dat]\n[unused]\n[data/levels.obt]\n[Race]\n");
        // The pair that closes a race level gives its limits: (8 4) is read back as 8 players and
        // 4 teams.
        Write("data/levels.obt",
              "[MLV [LVL [BAS \"Main Menu\" N A] \"data/menu/t.obt\" \"data/menu/o.obt\" \"\" 0 ] ]\n"
              "[RLV [LVL [BAS \"Race\" N A] \"data/race/t.obt\" \"data/race/o.obt\" \"data/race/o2.obt\" 1 ] (8 4) ]\n"
              "[RLV [LVL [BAS \"Slow\" N A] \"\" \"data/slow/o.obt\" \"data/slow/fifo\" 1 ] (2 2) ]\n");
        Write("data/menu/t.obt", "");
        Write("data/menu/o.obt", "[BAS \"Menu Page\" N A]\n");
        Write("data/race/t.obt", "[BAS \"Car Template\" N A]\n");
        Write("data/race/o.obt", "[BAS \"Game World\" N A]\n\t[BAS \"Ground Map\" N A]\n\t\t[BAS \"Terrain\" N A]\n");
        Write("data/race/o2.obt", "[BAS \"HUD\" N A]\n");
        Write("data/slow/o.obt", "[BAS \"Slow Object\" N A]\n");
        ::mkfifo("data/slow/fifo", 0600);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the data directory still exists
        // while the manager goes down.
        delete CObjectManager::sManager;
        TakeDebugText();
    }

    // The caller gets a plain pointer and need not delete it. A test that builds a second manager
    // deletes the first beforehand.
    CObjectManager* Make()
    {
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        return new CObjectManager("data/setup.dat", headless);
    }

    // Runs turns until the current level has loaded (bounded).
    static void RunUntilLoaded(CObjectManager* m)
    {
        PumpUntilLevelLoaded(m);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(m->mCurrentLevel && m->mCurrentLevel->IsLoaded());
    }

    // The code is a key code for WM_KEYDOWN and WM_KEYUP, but a character for WM_CHAR.
    static void Key(CObjectManager* m, UINT message, WPARAM code)
    {
        SMessage msg;
        msg.message = message;
        msg.wParam = code;
        m->ProcessMessage(msg);
    }

    CScopedTempDir mDir{"manager"};
};
}

TEST_F(ManagerTest, BuildsTheTreeAndLoadsTheFirstLevelOnTheLoaderThread)
{
    CObjectManager* m = Make();
    // The current level is linked among the engine parts, between input and physics, from the
    // start, even before its contents are loaded.
    EXPECT_EQ(ChildNames(m), "Timers, Network, Input Engine, Race, Physics Engine, Console, Sound Engine, Resources");
    EXPECT_EQ(ChildNames(m->mResources), "Levels, Memory Managers");
    EXPECT_NE(m->mResources->FindChild("Memory Managers")->FindChild("CBaseObject Manager"), nullptr);
    EXPECT_EQ(ChildNames(m->mResources->FindChild("Levels")), "Main Menu, Race, Slow");
    RunUntilLoaded(m);
    EXPECT_FALSE(m->mLoading);
    auto* race = dynamic_cast<MANAGER::CRaceLevel*>(m->mCurrentLevel);
    ASSERT_NE(race, nullptr);
    // One child comes from each object file; "Car Template" from the template file is not among
    // them.
    EXPECT_EQ(ChildNames(race), "Game World, HUD");
    EXPECT_EQ(race->mMaxPlayers, 8);
    EXPECT_EQ(race->mMaxTeams, 4);
    ASSERT_NE(race->mGroundMap, nullptr);
    // The cached ground map is the object below "Ground Map", not that node itself.
    EXPECT_EQ(race->mGroundMap->mName, "Terrain");
    EXPECT_EQ(race->mPaintMap, nullptr) << "a level without a paint map still initialises";
    ASSERT_NE(race->mHUD, nullptr);
    // Cached children cannot be deleted from the console.
    TakeDebugText();
    race->mGroundMap->Command("delete");
    EXPECT_FALSE(race->mGroundMap->IsDead());
}

TEST_F(ManagerTest, ALoadingLevelIsNeitherUpdatedNorSwitchedAwayFrom)
{
    CObjectManager* m = Make();
    RunUntilLoaded(m);
    m->mCurrentLevel->Command("pause");
    TakeDebugText();
    // The new level becomes current at once, while its files are still being read, so its state
    // can be checked before the load ends.
    EXPECT_TRUE(m->Command("switchlevel \"Slow\""));
    EXPECT_EQ(TakeDebugText(), "New level set.\n");
    EXPECT_FALSE(m->mCurrentLevel->IsActive()) << "the paused state carries over";
    // Active again, so a pause cannot be the reason that nothing is linked below.
    m->mCurrentLevel->Command("unpause");

    // The loader waits on the FIFO: nothing of the level is linked yet.
    for (int i = 0; i < 5; ++i)
        m->Update();
    EXPECT_TRUE(m->mLoading);
    EXPECT_EQ(m->mCurrentLevel->mChild, nullptr);
    TakeDebugText();
    m->Command("switchlevel \"Race\"");
    EXPECT_EQ(TakeDebugText(), "A level is loading; try again when it has loaded.\n");
    Key(m, WM_KEYDOWN, 27);
    EXPECT_FALSE(m->mSwitchPending) << "Escape does nothing while loading";
    Key(m, WM_KEYUP, 27);
    // Sets the pending switch by hand, past the check that refused the command, to show that
    // Update itself holds it back.
    m->SetNextLevel("Race");
    m->mSwitchPending = true;
    m->Update();
    EXPECT_EQ(m->CurrentLevelName(), "Slow") << "a pending switch waits for the load";

    // The write supplies the block the loader waits for, and closing the stream gives it the end
    // of file. "Slow" can then finish, and the switch still pending takes the manager on to
    // "Race".
    std::ofstream("data/slow/fifo") << "[BAS \"From Fifo\" N A]\n";
    for (int i = 0; i < 2000 && m->CurrentLevelName() != "Race"; ++i)
    {
        m->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m->CurrentLevelName(), "Race");
    RunUntilLoaded(m);
}

TEST_F(ManagerTest, EscapeLeavesARaceOnceAndQuitsFromTheMainMenu)
{
    CObjectManager* m = Make();
    RunUntilLoaded(m);
    Key(m, WM_KEYDOWN, 27);
    // The key only requests the switch; the next Update carries it out.
    EXPECT_TRUE(m->mSwitchPending);
    m->Update();
    EXPECT_EQ(m->CurrentLevelName(), "Main Menu");
    RunUntilLoaded(m);
    // Still held from the race: further messages do not quit.
    Key(m, WM_MOUSEMOVE, 0);
    EXPECT_FALSE(m->mQuit);
    // Only a release followed by a new press counts as a second Escape, and in the main menu that
    // one quits.
    Key(m, WM_KEYUP, 27);
    Key(m, WM_KEYDOWN, 27);
    EXPECT_TRUE(m->mQuit);
    EXPECT_FALSE(m->KeepRunning());
}

// A race that could not load its ground map or its local player's car once
// ran as a black, empty race; the file that could not be read is named.
TEST_F(ManagerTest, ARaceWithoutGroundMapOrLocalPlayerGoesBackToTheMainMenu)
{
    struct Case
    {
        const char* what;
        std::string objects; // empty: no file
        // Every one of these must occur somewhere in the debug text.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no objects file", "",
         {"Object file \"data/race/o.obt\" cannot be read.", "Level \"Race\" has no ground map; back to the main menu."}},
        {"no ground map", "[BAS \"Game World\" N A]\n" + Car("Red", "LocalPlayerGetID"),
         {"Level \"Race\" has no ground map; back to the main menu."}},
        {"cars but no local player", Ground + Car("Blue", "AIPlayerGetID"),
         {"Level \"Race\" has no local player; back to the main menu."}},
    };
    for (const Case& c : cases)
    {
        // Clears the file left by SetUp or the previous case, so an empty entry really means that
        // there is none.
        std::filesystem::remove("data/race/o.obt");
        if (!c.objects.empty())
            Write("data/race/o.obt", c.objects);
        delete CObjectManager::sManager;
        // Drops the old manager's output, so the lines found later belong to the new one.
        TakeDebugText();
        CObjectManager* m = Make();
        // Waits for the menu by name, since waiting for any loaded level could stop at the race.
        // The bound of 4000 turns, each sleeping at least 1 ms, ends a run that never gets there.
        for (int i = 0; i < 4000 && !(m->CurrentLevelName() == "Main Menu" && m->mCurrentLevel->IsLoaded()); ++i)
        {
            m->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Taken once into a string, because taking the text empties the stream and several checks
        // need it.
        const std::string text = TakeDebugText();
        EXPECT_EQ(m->CurrentLevelName(), "Main Menu") << c.what << ":\n" << text;
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.what << ":\n" << text;
    }
    // A race with its ground map and the player's car stays, and so does a
    // track without cars (what a joining client has before the host's world).
    for (const std::string& objects : {Ground + Car("Red", "LocalPlayerGetID") + Car("Blue", "AIPlayerGetID"), Ground})
    {
        std::filesystem::remove("data/race/o.obt");
        Write("data/race/o.obt", objects);
        delete CObjectManager::sManager;
        CObjectManager* m = Make();
        RunUntilLoaded(m);
        // Extra turns after the load give a late return to the menu the chance to show.
        for (int i = 0; i < 5; ++i)
            m->Update();
        EXPECT_EQ(m->CurrentLevelName(), "Race") << objects;
        EXPECT_FALSE(m->mSwitchPending) << objects;
    }
}

// The cars die with the manager's tree; a manager built after it (a reload)
// must not find their ids before its first level resets them.
TEST_F(ManagerTest, NoPlayerIdOutlivesTheManager)
{
    Write("data/race/o.obt", Ground + Car("Red", "LocalPlayerGetID") + Car("Blue", "AIPlayerGetID"));
    CObjectManager* m = Make();
    RunUntilLoaded(m);
    for (int i = 0; i < 5; ++i)
        m->Update();
    // The id manager is a single instance apart from the object tree, so this reference can still
    // be used after the manager is deleted.
    ID::CIDManager& ids = ID::CIDManager::Instance();
    ASSERT_EQ(ids.GetPlayerCount(), 2);
    // TearDown deletes sManager again, so this relies on the destructor having cleared that
    // pointer.
    delete m;
    EXPECT_EQ(ids.GetPlayerCount(), 0);
    EXPECT_EQ(ids.GetLocalPlayer(), nullptr);
    EXPECT_EQ(ids.GetPlayerByIndex(0), nullptr);
}

TEST_F(ManagerTest, WindowProcedureKeepsKeysMouseAndWheel)
{
    CObjectManager* m = Make();
    RunUntilLoaded(m);
    // '%' typed with Shift+5 sets byte 37 (the left arrow's code) only until 5 is released.
    Key(m, WM_KEYDOWN, '5');
    // Characters and key codes share one table, and '%' is 37. The release names only key '5', so
    // the table's owner must remember which character that key produced to clear both entries.
    Key(m, WM_CHAR, '%');
    EXPECT_EQ(m->mKeys[37], 1);
    Key(m, WM_KEYUP, '5');
    EXPECT_EQ(m->mKeys[37], 0);
    EXPECT_EQ(m->mKeys['5'], 0);
    // 'p' is also F1's code.
    Key(m, WM_KEYDOWN, 'P');
    Key(m, WM_CHAR, 'p');
    EXPECT_EQ(m->mKeys[0x70], 1);
    Key(m, WM_KEYUP, 'P');
    EXPECT_EQ(m->mKeys[0x70], 0);

    Key(m, WM_KEYDOWN, 38);
    Key(m, WM_KEYDOWN, 13);
    Key(m, WM_KILLFOCUS, 0);
    EXPECT_EQ(m->mKeys[38] + m->mKeys[13], 0) << "losing the focus clears the table";

    // One notch is 120 units, with the fraction dropped toward zero: 119 and -119 give 0, -360
    // gives -3.
    struct { int delta; int notches; } wheel[] = {{119, 0}, {-119, 0}, {120, 1}, {240, 2}, {-360, -3}};
    for (auto w : wheel)
    {
        // Cleared for each row, so the value read comes from this message alone.
        m->mWheel = 0;
        SMessage msg;
        msg.message = WM_MOUSEWHEEL;
        // The delta travels as a signed 16-bit number in the high word. Going through the unsigned
        // type keeps a negative one to 16 bits: -360 becomes 65176 before the shift, with no sign
        // bits spilling above the word.
        msg.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(static_cast<std::int16_t>(w.delta))) << 16;
        m->ProcessMessage(msg);
        EXPECT_EQ(m->mWheel, w.notches) << w.delta;
    }
    SMessage move;
    move.message = WM_MOUSEMOVE;
    // The x position goes in the low word and y in the high word.
    move.lParam = MakeLParam(640, 480);
    m->ProcessMessage(move);
    EXPECT_EQ(m->mMouseX, 640);
    EXPECT_EQ(m->mMouseY, 480);
}

TEST_F(ManagerTest, CommandsOfTheManager)
{
    CObjectManager* m = Make();
    RunUntilLoaded(m);
    TakeDebugText();
    // The result tells whether the command was recognised, not whether it succeeded: a refused
    // delete returns true, while "pause" returns false and prints nothing.
    struct { const char* line; bool result; const char* reply; } cases[] = {
        {"switchlevel", true, "No new level specified.\n"},
        {"switchlevel \"Nowhere\"", true, "Level not found.\n"},
        {"pause", false, ""},
        {"delete", true, "This object cannot be deleted.\n"},
    };
    for (auto& c : cases)
    {
        EXPECT_EQ(m->Command(c.line), c.result) << c.line;
        EXPECT_EQ(TakeDebugText(), c.reply) << c.line;
    }
    EXPECT_EQ(m->CurrentLevelName(), "Race");
    m->mResources->FindChild("Levels")->Command("collapse");
    m->FindChild("Timers")->Command("delete");
    // A turn passes before the lookup, so an object marked for deletion would have had the chance
    // to go.
    m->Update();
    EXPECT_NE(m->FindChild("Timers"), nullptr);
    EXPECT_FALSE(m->mCurrentLevel->Command("collapse")) << "levels take only their own words";
}

TEST_F(ManagerTest, AFirstLevelWithoutTemplateLetsTheProgramQuit)
{
    // Must be written before the manager is built, which reads it. No level in the list is called
    // "Nowhere", so no load starts.
    Write("data/setup.dat", "[x]\n[y]\n[data/levels.obt]\n[Nowhere]\n");
    CObjectManager* m = Make();
    EXPECT_FALSE(m->mLoading);
    m->mQuit = true;
    EXPECT_FALSE(m->KeepRunning());
}

TEST_F(ManagerTest, AReloadRequestedWhileALevelLoadsWaitsForTheLoadToFinish)
{
    CObjectManager* m = Make();
    RunUntilLoaded(m);
    TakeDebugText();
    ASSERT_TRUE(m->SwitchLevel("Slow"));
    // Set directly, as a request made while the loader is held at the FIFO.
    m->mReloadRequested = true;
    for (int i = 0; i < 5; ++i)
        m->Update();
    EXPECT_TRUE(m->mLoading) << "the loader still waits on its file";
    std::ofstream("data/slow/fifo") << "[BAS \"From Fifo\" N A]\n";
    for (int i = 0; i < 2000 && m->mLoading; ++i)
    {
        m->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(m->mLoading) << "the entry's loop can now rebuild the manager";
    // The request survives the wait and is reported once nothing is loading.
    EXPECT_TRUE(m->ReloadRequested());
}
