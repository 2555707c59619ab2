/*
 * Fills the behaviour registry with one prototype object per key, so that object files, console
 * commands and network messages can refer to behaviours by name or by position. Each row binds a
 * key to a class, an optional function, a priority and, for some classes, an index. Since the
 * position serves as the id on the wire, inserting, removing or moving a row shifts the ids of all
 * rows after it, and programs that are to talk to each other need the same list.
 */
#include "gameplay/BehaviorRegistry.h"

#include "gameplay/DriverBehavior.h"
#include "gameplay/MainTurretBehavior.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/PowerupBehavior.h"
#include "gameplay/RoundTimerBehavior.h"
#include "gameplay/SupportBehaviors.h"
#include "gameplay/Teams.h"

namespace BEHAVIOR
{
namespace
{
// T needs a constructor taking key, function and priority. The new object is handed straight to
// the registry and no pointer to it is kept here.
template <class T>
void Add(CBehaviorRegistry& r, const std::string& key, TBehaviorFunc func, int priority)
{
    r.Register(key, new T(key, func, priority));
}

// As Add, for classes whose constructor takes a further number; what that number selects is up to
// T.
template <class T>
void AddIndexed(CBehaviorRegistry& r, const std::string& key, TBehaviorFunc func, int priority, int index)
{
    r.Register(key, new T(key, func, priority, index));
}
}

void RegisterGameBehaviors(CBehaviorRegistry& registry)
{
    // Every key in its fixed order (the position is its id on the wire).
    // The menu, splash and HUD keys, and the AI driver, take their classes
    // from the folders above (ui/, ai/) when the program installs them.
    Add<CBehavior>(registry, "LocalPlayerGetID", &LocalPlayerGetID, 0);
    Add<CBehavior>(registry, "AIPlayerGetID", &AIPlayerGetID, 0);
    Add<CBehavior>(registry, "TurretAcquireID", &TurretAcquireID, 0);
    Add<CBehavior>(registry, "GetID", &GetID, 0);
    Add<CBehavior>(registry, "PlayerFlagsInit", &PlayerFlagsInit, 0);
    Add<CDriverBehavior>(registry, "PlayerBehavior", &PlayerBehavior, 0);
    // With no function given, the behaviour's work has to come from its class.
    Add<CRoundTimerBehavior>(registry, "RoundTimer", nullptr, 0);
    // Each team adds three neighbouring keys, so MaxTeams also determines the positions of
    // everything below. Counting the first key above as 0, the first team takes 7 to 9 and the
    // second 10 to 12.
    for (int i = 0; i < MaxTeams; ++i)
    {
        // Names count from 1 but the index from 0: "PlayerAssignTeam1" carries index 0.
        const std::string n = std::to_string(i + 1);
        AddIndexed<CTeamBehavior>(registry, "PlayerAssignTeam" + n, &PlayerAssignTeam, 167, i);
        AddIndexed<CTeamBehavior>(registry, "TurretAssignTeam" + n, &TurretAssignTeam, 167, i);
        Add<CBehavior>(registry, "PercentTeam" + n, nullptr, 0);
    }
    // MaxTeams is one past the last team index, so the neutral entry cannot collide with a real
    // team.
    AddIndexed<CTeamBehavior>(registry, "TurretAssignTeamNeutral", &TurretAssignTeamNeutral, 167, MaxTeams);
    Add<CPaintBehavior>(registry, "PaintBehavior", &PaintBehavior, 10);
    Add<CPaintBehavior>(registry, "PaintSplatBehavior", &PaintSplatBehavior, 10);
    Add<CBehavior>(registry, "SplashModel", &SplashModel, 0);
    Add<CPaintBehavior>(registry, "FlareBehavior", &FlareBehavior, 10);
    // Shares its function with "PaintBehavior" above; only the class differs.
    Add<CTurretShotBehavior>(registry, "TurretShotBehavior", &PaintBehavior, 10);
    // The priority sorts behaviours within one object's list and has no influence on the order of
    // the keys here.
    Add<CMainTurretBehavior>(registry, "MainTurret", nullptr, -1);
    AddIndexed<CBonusTurretBehavior>(registry, "FireRateBonusTurret", nullptr, -1, 0);
    AddIndexed<CBonusTurretBehavior>(registry, "NumShotsBonusTurret", nullptr, -1, 1);
    // All the powerups start through the same function, and the index tells them apart. The
    // indices skip 1 and 6, so they must not be renumbered to follow the rows.
    AddIndexed<CPowerupBehavior>(registry, "RefillTankPowerup", &PowerupStart, 0, 0);
    AddIndexed<CPowerupBehavior>(registry, "SpeedBoostPowerup", &PowerupStart, 0, 2);
    AddIndexed<CPowerupBehavior>(registry, "ShotgunPowerup", &PowerupStart, 0, 3);
    AddIndexed<CPowerupBehavior>(registry, "RainPowerup", &PowerupStart, 0, 4);
    AddIndexed<CPowerupBehavior>(registry, "FlarePowerup", &PowerupStart, 0, 5);
    AddIndexed<CPowerupBehavior>(registry, "InfinitePaintPowerup", &PowerupStart, 0, 7);
    Add<CBehavior>(registry, "LevelInit", &LevelInit, 0);
    // The AI driver lives in ai/: the program fills this slot
    // (AI::InstallAIBehaviors).
    Add<CBehavior>(registry, "EasyAI", nullptr, 0);
    Add<CBehavior>(registry, "MagneticGround", &MagneticGround, 0);
    Add<CBehavior>(registry, "AutoRight", &AutoRight, 0);
    Add<CBehavior>(registry, "Shadowing", &Shadowing, 0);
    // The rows from here on have no function of their own. They hold their keys' places, so the
    // ids stay the same whichever class is installed for them.
    Add<CBehavior>(registry, "MaintainEdgeBufferLapCounter", nullptr, 0);
    Add<CBehavior>(registry, "MaintainLapCountBuffer", nullptr, 0);
    Add<CBehavior>(registry, "MaintainRelativePosition", nullptr, 0);
    Add<CBehavior>(registry, "AttachPlayerToLapCounter", nullptr, 0);
    Add<CBehavior>(registry, "AttachPlayerToHudTimer", nullptr, 0);
    Add<CBehavior>(registry, "AttachPlayerToCurrentNozzle", nullptr, 0);
    Add<CBehavior>(registry, "AttachPlayerToRoundTimer", nullptr, 0);
    Add<CBehavior>(registry, "AttachLapTimerToLapCounter", nullptr, 0);
    Add<CBehavior>(registry, "MaintainLapTimerBuffer", nullptr, 0);
    Add<CBehavior>(registry, "MaintainPaintMeterBuffer", nullptr, 0);
    Add<CBehavior>(registry, "PaintMeter", nullptr, 0);
    Add<CBehavior>(registry, "HUDScaleImage", nullptr, 0);
    Add<CBehavior>(registry, "MainMenuInput", nullptr, 0);
    Add<CBehavior>(registry, "MainMenuInit", nullptr, 2);
    Add<CBehavior>(registry, "ZembraSplashFade", nullptr, 0);
    Add<CBehavior>(registry, "ZembraSplashFade2", nullptr, 0);
    Add<CBehavior>(registry, "ZembraSplashFade3", nullptr, 0);
    Add<CBehavior>(registry, "StartTextFlash", nullptr, 0);
    Add<CBehavior>(registry, "MainMenuButton", nullptr, 0);
    Add<CBehavior>(registry, "MenuItem", nullptr, 1);
    Add<CBehavior>(registry, "TextMenuItem", nullptr, 1);
    Add<CBehavior>(registry, "MenuSelector", nullptr, 0);
}
}
