#include "gameplay/BehaviorRegistry.h"

#include "gameplay/PlaceholderBehaviors.h"
#include "gameplay/SupportBehaviors.h"
#include "gameplay/Teams.h"

namespace BEHAVIOR
{
namespace
{
template <class T>
void Add(CBehaviorRegistry& r, const std::string& key, TBehaviorFunc func, int priority)
{
    r.Register(key, new T(key, func, priority));
}

template <class T>
void AddIndexed(CBehaviorRegistry& r, const std::string& key, TBehaviorFunc func, int priority, int index)
{
    r.Register(key, new T(key, func, priority, index));
}
}

void RegisterGameBehaviors(CBehaviorRegistry& registry)
{
    // The state functions of these keys are written with their game logic;
    // a prototype without one runs without effect.
    Add<CBehavior>(registry, "LocalPlayerGetID", nullptr, 0);
    Add<CBehavior>(registry, "AIPlayerGetID", nullptr, 0);
    Add<CBehavior>(registry, "TurretAcquireID", nullptr, 0);
    Add<CBehavior>(registry, "GetID", nullptr, 0);
    Add<CBehavior>(registry, "PlayerFlagsInit", nullptr, 0);
    Add<CDriverBehavior>(registry, "PlayerBehavior", nullptr, 0);
    Add<CRoundTimerBehavior>(registry, "RoundTimer", nullptr, 0);
    for (int i = 0; i < MaxTeams; ++i)
    {
        const std::string n = std::to_string(i + 1);
        AddIndexed<CTeamBehavior>(registry, "PlayerAssignTeam" + n, nullptr, 167, i);
        AddIndexed<CTeamBehavior>(registry, "TurretAssignTeam" + n, nullptr, 167, i);
        AddIndexed<CPercentTeamBehavior>(registry, "PercentTeam" + n, nullptr, 0, i);
    }
    AddIndexed<CTeamBehavior>(registry, "TurretAssignTeamNeutral", nullptr, 167, MaxTeams);
    Add<CPaintBehavior>(registry, "PaintBehavior", nullptr, 10);
    Add<CPaintBehavior>(registry, "PaintSplatBehavior", nullptr, 10);
    Add<CBehavior>(registry, "SplashModel", nullptr, 0);
    Add<CPaintBehavior>(registry, "FlareBehavior", nullptr, 10);
    Add<CTurretShotBehavior>(registry, "TurretShotBehavior", nullptr, 10);
    Add<CMainTurretBehavior>(registry, "MainTurret", nullptr, -1);
    AddIndexed<CBonusTurretBehavior>(registry, "FireRateBonusTurret", nullptr, -1, 0);
    AddIndexed<CBonusTurretBehavior>(registry, "NumShotsBonusTurret", nullptr, -1, 1);
    AddIndexed<CPowerupBehavior>(registry, "RefillTankPowerup", nullptr, 0, 0);
    AddIndexed<CPowerupBehavior>(registry, "SpeedBoostPowerup", nullptr, 0, 2);
    AddIndexed<CPowerupBehavior>(registry, "ShotgunPowerup", nullptr, 0, 3);
    AddIndexed<CPowerupBehavior>(registry, "RainPowerup", nullptr, 0, 4);
    AddIndexed<CPowerupBehavior>(registry, "FlarePowerup", nullptr, 0, 5);
    AddIndexed<CPowerupBehavior>(registry, "InfinitePaintPowerup", nullptr, 0, 7);
    Add<CBehavior>(registry, "LevelInit", nullptr, 0);
    Add<CAIBehavior>(registry, "EasyAI", nullptr, 0);
    Add<CBehavior>(registry, "MagneticGround", nullptr, 0);
    Add<CBehavior>(registry, "AutoRight", nullptr, 0);
    Add<CBehavior>(registry, "Shadowing", &Shadowing, 0);
    Add<CEdgeBufferBehavior>(registry, "MaintainEdgeBufferLapCounter", nullptr, 0);
    Add<CLapCounterBufferBehavior>(registry, "MaintainLapCountBuffer", nullptr, 0);
    Add<CRelativePositionBehavior>(registry, "MaintainRelativePosition", nullptr, 0);
    Add<CLapDisplayBehavior>(registry, "AttachPlayerToLapCounter", nullptr, 0);
    Add<CTimerDisplayBehavior>(registry, "AttachPlayerToHudTimer", nullptr, 0);
    Add<CNozzleDisplayBehavior>(registry, "AttachPlayerToCurrentNozzle", nullptr, 0);
    Add<CTimerDisplayBehavior>(registry, "AttachPlayerToRoundTimer", nullptr, 0);
    Add<CLapCounterBufferBehavior>(registry, "AttachLapTimerToLapCounter", nullptr, 0);
    Add<CEdgeBufferBehavior>(registry, "MaintainLapTimerBuffer", nullptr, 0);
    Add<CEdgeBufferBehavior>(registry, "MaintainPaintMeterBuffer", nullptr, 0);
    Add<CPaintMeterBehavior>(registry, "PaintMeter", nullptr, 0);
    Add<CHUDScaleImageBehavior>(registry, "HUDScaleImage", nullptr, 0);
    Add<CBehavior>(registry, "MainMenuInput", nullptr, 0);
    Add<CBehavior>(registry, "MainMenuInit", nullptr, 2);
    Add<CSplashFadeBehavior>(registry, "ZembraSplashFade", nullptr, 0);
    Add<CSplashFadeBehavior>(registry, "ZembraSplashFade2", nullptr, 0);
    Add<CSplashFadeBehavior>(registry, "ZembraSplashFade3", nullptr, 0);
    Add<CTextFlashBehavior>(registry, "StartTextFlash", nullptr, 0);
    Add<CMainMenuButtonBehavior>(registry, "MainMenuButton", nullptr, 0);
    Add<CBehavior>(registry, "MenuItem", nullptr, 1);
    Add<CBehavior>(registry, "TextMenuItem", nullptr, 1);
    Add<CBehavior>(registry, "MenuSelector", nullptr, 0);
}
}
