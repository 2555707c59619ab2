/*
 * Gives the UI tests a running game that they step by hand. SetUp writes the setup, level and item
 * files, builds the manager from them and runs frames until the main page is ready for a key. From
 * then on time passes only when a test calls Frame, directly or through Press and Open. The helper
 * methods look items up by name in the current HUD on each call, so they hold no pointers across a
 * level switch.
 */
#pragma once
// A headless game (no window) on a small menu level whose HUD holds the
// pages' items, with race-level templates to choose from; keys are pressed
// through the manager's key table and frames run through its Update.
#include "core/Behavior.h"
#include "core/GameLevel.h"
#include "core/HUDObject.h"
#include "core/ObjectManager.h"
#include "render/Text.h"
#include "tests/core/CoreTestSupport.h"
#include "ui/MenuFramework.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace UITEST
{
inline void Write(const std::string& path, const std::string& text)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path, so there is no folder to create.
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(path) << text;
}

// Builds one HUD item line. The graphics name must be one of the two templates in data/m/t.obt,
// Txt or Img; an empty behaviors string gives an item that only shows something.
inline std::string Item(const std::string& name, const std::string& behaviors, const char* graphics = "Txt")
{
    return "\t[HOB [BAS \"" + name + "\" N A] (100,100) (0,0) (0,0) 0 0 0 (1,1) (0,0) \"" + graphics + "\" \"" +
           behaviors + "\"]\n";
}

class CMenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files come before the manager because its constructor is given the path of this one,
        // which names the level list and the first level.
        Write("data/setup.dat", "[none]\n[unused]\n[data/levels.obt]\n[Main Menu]\n");
        // The pair after a race level is its player limit and its number of teams: (4 2) allows
        // four players in two teams.
        Write("data/levels.obt",
              "[MLV [LVL [BAS \"Main Menu\" N A] \"data/m/t.obt\" \"data/m/o.obt\" \"\" 0 ] ]\n"
              "[LVL [BAS \"Title Splash\" N A] \"\" \"\" \"\" 0 ]\n"
              "[RLV [LVL [BAS \"Four Teams\" N A] \"\" \"\" \"\" 0 ] (8 4) ]\n"
              "[RLV [LVL [BAS \"Four Teams Net\" N A] \"\" \"\" \"\" 0 ] (8 4) ]\n"
              "[RLV [LVL [BAS \"Menus Track\" N A] \"\" \"\" \"\" 0 ] (8 4) ]\n"
              "[LVL [BAS \"Showcase\" N A] \"\" \"\" \"\" 0 ]\n"
              "[RLV [LVL [BAS \"Two Teams\" N A] \"\" \"\" \"\" 0 ] (4 2) ]\n");
        Write("data/m/t.obt", "[TXT [GRA [BAS \"Txt\" N A] \"\" (1,1,1,1) \"\" 0 0] \"\" \"\" 0 0]\n"
                              "[SRF [GRA [BAS \"Img\" N A] \"\" (1,1,1,1) \"\" 0 0] 100 40]\n");
        std::string hud = "[HUD [BAS \"HUD\" N A]]\n" + Item("Background", "MainMenuInit", "Img");
        for (const char* s : {"SelectorButton", "SelectorText", "SelectorTextRL", "SelectorIP"})
            hud += Item(s, "MenuSelector", "Img");
        for (const char* b : {"SinglePlayer", "MultiPlayer", "Options", "Exit", "SinglePlayerOK", "SinglePlayerBack",
                              "Host", "Join", "HostJoinBack", "JoinOK", "JoinBack", "OptionsControls",
                              "OptionsCredits", "OptionsOK", "OptionsCancel", "ControlsBack", "CreditsBack"})
            hud += Item(b, "MenuItem", "Img");
        for (const char* t : {"Copyright", "TitleText", "LevelText", "PlayersText", "PlayersValue", "TeamsText",
                              "TeamsValue", "Team1ColorText", "Team2ColorText", "Team3ColorText", "Team4ColorText",
                              "ServerText", "ServerInfo", "Controls", "CreditsText", "SFXVolumeText",
                              "MusicVolumeText", "JukeboxText", "FullscreenText", "ResolutionText", "ShadersText"})
            hud += Item(t, "");
        for (const char* v : {"LevelValue", "Team1ColorValue", "Team2ColorValue", "Team3ColorValue",
                              "Team4ColorValue", "ServerValue", "SFXVolumeValue", "MusicVolumeValue", "JukeboxValue",
                              "FullscreenValue", "ResolutionValue", "ShadersValue"})
            hud += Item(v, "TextMenuItem");
        Write("data/m/o.obt", hud);
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        // If the level does not load, the assertion ends SetUp, and the test body is skipped while
        // TearDown still runs.
        ASSERT_TRUE(PumpUntilLevelLoaded(mManager));
        Frame(); // the main page's Init
        Frame(); // no key down: the latch is set
    }
    void TearDown() override
    {
        delete CObjectManager::sManager;
        TakeDebugText();
    }

    void Frame() { mManager->Update(); }
    // Holds the key for a frame, then lets it go for a frame.
    void Press(int key)
    {
        // A held key acts once, so the frame with the key up is what lets the same key count again
        // in the next call.
        mManager->mKeys[key] = 1;
        Frame();
        mManager->mKeys[key] = 0;
        Frame();
    }
    void Press(std::initializer_list<int> keys)
    {
        for (int k : keys)
            Press(k);
    }
    CBaseObject* HUD() { return BEHAVIOR::MENU::CurrentHUD(); }
    CHUDObject* Find(const std::string& name) { return BEHAVIOR::MENU::FindItem(HUD(), name); }
    bool Shown(const std::string& name) { return Find(name) && Find(name)->IsVisible(); }
    // Positions are numbered from 1, so -1 for a missing item cannot be taken for a real one.
    float Position(const std::string& name) { return Find(name) ? Find(name)->mFlags["MenuPosition"] : -1.0f; }
    std::string Text(const std::string& name) { return BEHAVIOR::MENU::GetItemText(HUD(), name); }
    float Selection() { return BEHAVIOR::MENU::GetSelection(); }
    // Valid only while a menu level is current: the cast gives null for a race level, so tests
    // that start a race check CurrentLevelName instead.
    int Page() { return dynamic_cast<MANAGER::CMenuLevel*>(mManager->mCurrentLevel)->mMenuState; }
    // One behavior on the Background item runs the pages, so this item has to exist even in tests
    // that delete the others.
    BEHAVIOR::CBehavior* Pages() { return Find("Background")->GetBehavior("MainMenuInit"); }
    // Opens a page at the next frame and lets a frame pass without keys.
    void Open(BEHAVIOR::TBehaviorFunc init)
    {
        // The page's Init runs in the first frame. The second, with no key down, sets the latch,
        // so a Press straight after Open takes effect.
        Pages()->mStateFunc = init;
        Frame();
        Frame();
    }

    CScopedTempDir mDir{"ui"};
    CObjectManager* mManager = nullptr;
};
}
