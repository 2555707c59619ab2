/*
 * Runs a car's round clock and, when it has run out, decides the race for the team with the most
 * paint. While time remains, Execute copies the clock out of the car's flags, counts it down and
 * stores it back. After that it hands the leading team to CheckGameOver, which picks ShowWin or
 * ShowLose. The level's mRaceDecided is the shared state: setting it blocks a second result and
 * starts the delay before the menu.
 */
#include "gameplay/RoundTimerBehavior.h"

#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/RoundRules.h"
#include "gameplay/Teams.h"
#include "render/RaceCamera.h"

#include <limits>

namespace BEHAVIOR
{
namespace
{
// The race level being played; a menu level is no race.
MANAGER::CRaceLevel* RaceBeingPlayed()
{
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    if (!level || dynamic_cast<MANAGER::CMenuLevel*>(level))
        return nullptr;
    return level;
}

SRoundClock ClockOf(CBaseObject& car)
{
    return {car.mFlags["Minutes"], car.mFlags["Seconds"], car.mFlags["Milliseconds"]};
}

// Makes a result text of the HUD show; a HUD without it shows nothing.
void ShowHUDText(MANAGER::CRaceLevel& level, const char* name)
{
    CBaseObject* text = level.mHUD ? level.mHUD->FindChild(name) : nullptr;
    if (text)
        text->mState |= OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE;
}

// A car without a team matches no winner (NaN equals nothing).
float TeamFlag(const CBaseObject& object)
{
    // Uses find because a subscript would create the missing flag as 0, which is a real team.
    auto it = object.mFlags.find("Team");
    return it == object.mFlags.end() ? std::numeric_limits<float>::quiet_NaN() : it->second;
}
}

CRoundTimerBehavior::CRoundTimerBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
    : CBehavior(name, stateFunc, priority)
{
}

void CRoundTimerBehavior::Execute(CBaseObject* owner)
{
    if (!owner)
        return;
    SRoundClock clock = ClockOf(*owner);
    if (!CountDown(clock, TIMER::CGameTimer::FrameTime()))
    {
        // The failed count is not stored, so the flags keep the last valid time.
        CheckGameOver(static_cast<float>(gTeamCoverage.GetLeadingTeam()));
        return;
    }
    owner->mFlags["Minutes"] = clock.minutes;
    owner->mFlags["Seconds"] = clock.seconds;
    owner->mFlags["Milliseconds"] = clock.milliseconds;
}

void StartRoundTimer(CWorldObject* car)
{
    if (!car)
        return;
    car->mFlags["Milliseconds"] = 0.0f;
    car->mFlags["Seconds"] = 0.0f;
    // A "RoundTime" of 3 restarts the clock at 3:00:000.
    car->mFlags["Minutes"] = car->mFlags["RoundTime"];
}

void CheckGameOver(float winner)
{
    MANAGER::CRaceLevel* level = RaceBeingPlayed();
    CWorldObject* local = ID::CIDManager::Instance().GetLocalPlayer();
    if (!level || !local)
        return;
    // Steps the delay before the decision below, so the frame that decides the race adds nothing
    // to it and counting starts with the next call.
    if (StepRaceEndDelay(level->mRaceEndDelay, TIMER::CGameTimer::FrameTime(), level->mRaceDecided != nullptr))
    {
        if (CObjectManager* manager = CObjectManager::sManager)
        {
            manager->SetNextLevel(MAIN_MENU_LEVEL);
            manager->mSwitchPending = true;
        }
    }
    if (level->mRaceDecided)
        return;
    // The local player is tested first, so sharing the winning team counts as a win even when a
    // teammate has a lower index.
    if (TeamFlag(*local) == winner)
    {
        ShowWin(local);
        return;
    }
    ID::CIDManager& ids = ID::CIDManager::Instance();
    // ShowLose sets mRaceDecided, which ends the loop at the first car of the winning team.
    for (int i = 0; i < ids.GetPlayerCount() && !level->mRaceDecided; ++i)
    {
        CWorldObject* player = ids.GetPlayerByIndex(i);
        if (player && TeamFlag(*player) == winner)
            ShowLose(player);
    }
}

void ShowWin(CWorldObject* car)
{
    MANAGER::CRaceLevel* level = RaceBeingPlayed();
    if (!level || !car || level->mRaceDecided)
        return;
    CBaseObject::sDebugOut << "Congratulations, you win!" << std::endl;
    ShowHUDText(*level, "WinText");
    level->mRaceDecided = car;
}

void ShowLose(CWorldObject* car)
{
    MANAGER::CRaceLevel* level = RaceBeingPlayed();
    if (!level || !car || level->mRaceDecided)
        return;
    CBaseObject::sDebugOut << "You lose. " << car->mName << " is the winner." << std::endl;
    ShowHUDText(*level, "LoseText");
    GRAPHICS::SetRacerCameraTarget(car);
    level->mRaceDecided = car;
}
}
