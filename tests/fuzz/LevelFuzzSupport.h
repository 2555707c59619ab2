#pragma once
// What the targets that drive a whole game share: a level switch waited on
// as the game's loop waits on it, and a level with nothing in it to switch
// to between inputs. Each input's level goes with the input, so that it is
// built and torn down while the object pools are there (they go at exit in
// the order they were first used) and a finding replays alone.
#include "core/GameLevel.h"
#include "core/ObjectManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace FUZZ
{
constexpr const char* EmptyLevel = "Fuzz Empty Level";

// Runs turns until the current level has loaded and started; a whole track
// under the sanitizers on a busy machine may take a while.
inline void WaitForLevel(CObjectManager& manager)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(manager.mCurrentLevel && manager.mCurrentLevel->IsLoaded()))
    {
        if (std::chrono::steady_clock::now() > until)
        {
            std::fprintf(stderr, "fuzz: the level did not load within two minutes\n");
            std::abort();
        }
        manager.Update();
        if (manager.mCurrentLevel && manager.mCurrentLevel->IsLoading())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Switches to the named level of the manager's list and waits for it; a
// level paused by the last input does not keep the next one from starting.
inline void SwitchAndWait(CObjectManager& manager, const std::string& level)
{
    if (manager.mCurrentLevel)
        manager.mCurrentLevel->mState |= OBJECT_STATE_ACTIVE;
    if (!manager.SwitchLevel(level))
    {
        std::fprintf(stderr, "fuzz: no level \"%s\" to switch to\n", level.c_str());
        std::abort();
    }
    WaitForLevel(manager);
}

// Adds the empty level to the manager's list (once).
inline void AddEmptyLevel(CObjectManager& manager)
{
    CBaseObject* levels = manager.GetResources() ? manager.GetResources()->FindChild("Levels") : nullptr;
    if (!levels)
        std::abort();
    if (!levels->FindChild(EmptyLevel))
        levels->LinkNewChildren(new MANAGER::CGameLevel(EmptyLevel));
}
}
