#pragma once
// A headless race level for the round's behaviours: flat ground and paint
// over 2000 x 2000 units, the paint spray, the turret shot's template, the
// HUD's result texts, and whatever world objects a test adds. Teams 0 and 1
// (red and blue) play.
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/Teams.h"
#include "physics/PhysicsEngine.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace GAMEPLAY_TEST
{
// One WOR line of a world object with its physics template, look and behaviours.
inline std::string WorldObjectLine(const std::string& name, const std::string& position, const std::string& physics,
                                   const std::string& behaviors, const std::string& look = "Look",
                                   const std::string& state = "A")
{
    return "\t[WOR [GAM [BAS \"" + name + "\" P " + state + "] (" + position +
           ") (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"" + physics + "\" \"" + look + "\" \"\" \"" + behaviors +
           "\"]\n";
}

class CRoundTestLevel
{
public:
    // `objects`: WOR lines added to the game world; `hud`: whether the HUD
    // holds "WinText" and "LoseText".
    explicit CRoundTestLevel(const std::string& objects, bool hud = true) : mDir("round_level")
    {
        namespace fs = std::filesystem;
        fs::create_directories("data/race");
        fs::copy_file(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt", "data/physicstemplates.obt");
        Write("data/setup.dat", "[x]\n[unused]\n[data/levels.obt]\n[Race]\n");
        Write("data/levels.obt", "[RLV [LVL [BAS \"Race\" N A] \"data/race/t.obt\" \"data/race/o.obt\" \"\" 0 ] (8 2) ]\n");
        Write("data/race/t.obt",
              "[HMP [GRA [BAS \"Flat\" N A] \"\" (1,1,1,1) \"\" 0 0] 2000 2000 \"\" \"\" (1,1,1) 4]\n"
              "[HMP [GRA [BAS \"FlatPaint\" N A] \"\" (0,0,0,0) \"\" 0 1] 2000 2000 \"\" \"\" (1,1,1) 4]\n"
              "[PAR [GRA [BAS \"Spray\" N A] \"\" (1,1,1,1) \"\" 0 1] 40 0.8 0.5]\n"
              "[GRA [BAS \"Look\" N A] \"\" (1,1,1,1) \"\" 0 0]\n");
        std::string hudLines = "[HUD [BAS \"HUD\" N A]]\n";
        if (hud)
            hudLines += "\t[HOB [BAS \"WinText\" N N] (0,0) (0,0) (0,0) 0 0 0 (1,1) (0,0) \"Look\" \"\"]\n"
                        "\t[HOB [BAS \"LoseText\" N N] (0,0) (0,0) (0,0) 0 0 0 (1,1) (0,0) \"Look\" \"\"]\n";
        Write("data/race/cameras.obt", "[RAC [ORC [TRC [CAM [BAS \"RacerCamera\" N A] (0,14,-32) (0,0,0)] \"\"] 0]]\n");
        Write("data/race/o.obt", "[GWO [BAS \"Game World\" N A] (0,0,0,1) (1,1,1,1) (0,1,0,0) "
                                 "\"data/race/cameras.obt\" \"RacerCamera\"]\n" +
                                     WorldObjectLine("Ground Map", "0,0,0", "", "", "Flat") +
                                     WorldObjectLine("Paint Map", "0,0,0", "", "", "FlatPaint") +
                                     WorldObjectLine("Paint Particle System", "0,0,0", "", "", "Spray") +
                                     WorldObjectLine("TurretShotTemplate", "0,0,0", "TurretShot", "", "Look", "N") +
                                     objects + hudLines + "[BAS \"Collision Surfaces\" N A]\n");
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        PumpUntilLevelLoaded(mManager);
        // Again with two teams, red and blue, as the menus would set them, so
        // the objects join their teams on the race's first frame.
        mManager->mLevelParams.teamCount = 2;
        mManager->mLevelParams.teamColors[0] = {1, 0, 0};
        mManager->mLevelParams.teamColors[1] = {0, 0, 1};
        Restart();
    }
    // Switches to the race afresh (a second race after the first).
    void Restart()
    {
        mManager->SetNextLevel("Race");
        mManager->mSwitchPending = true;
        mManager->Update();
        PumpUntilLevelLoaded(mManager);
        mLevel = dynamic_cast<MANAGER::CRaceLevel*>(mManager->mCurrentLevel);
    }
    ~CRoundTestLevel()
    {
        delete CObjectManager::sManager;
        BEHAVIOR::ResetTeams();
        TakeDebugText();
    }
    CRoundTestLevel(const CRoundTestLevel&) = delete;
    CRoundTestLevel& operator=(const CRoundTestLevel&) = delete;

    bool Loaded() const { return mLevel && mLevel->IsLoaded() && mLevel->mGameWorld; }
    // One frame of the level (not the physics: tests lay contacts by hand).
    void Frame(double dt = 0.025)
    {
        TIMER::CGameTimer::pWorldTimer->SetValue(dt);
        mLevel->Update();
        mManager->Clean();
    }
    // The world object of that name, with or without the id that follows it.
    CWorldObject* Find(const std::string& name) const
    {
        for (CBaseObject* c = mLevel->mGameWorld->mChild; c; c = c->mNext)
            if (c->mName.rfind(name, 0) == 0 && (c->mName.size() == name.size() || c->mName.size() == name.size() + 8))
                if (auto* w = dynamic_cast<CWorldObject*>(c))
                    return w;
        return nullptr;
    }
    int CountNamed(const std::string& prefix) const
    {
        int n = 0;
        for (CBaseObject* c = mLevel->mGameWorld->mChild; c; c = c->mNext)
            n += c->mName.rfind(prefix, 0) == 0;
        return n;
    }

    CScopedTempDir mDir;
    CObjectManager* mManager = nullptr;
    MANAGER::CRaceLevel* mLevel = nullptr;

private:
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};
}
