/*
 * Fills the behaviour registry with the objects behind the menu, splash and HUD keys. An entry
 * joins a key, a class that holds the state and a state function; several keys share a class and
 * differ in function, as the two timer displays do. The options, controls and credits pages have
 * no key here, because they are entered by setting mStateFunc.
 */
#include "ui/UIBehaviors.h"

#include "core/BehaviorRegistry.h"
#include "gameplay/Teams.h"
#include "ui/HUDBehaviors.h"
#include "ui/MenuFramework.h"
#include "ui/MenuPages.h"
#include "ui/MenuPresentation.h"
#include "ui/SplashBehavior.h"

namespace UI
{
namespace
{
// The key doubles as the behaviour's name. T needs a constructor taking name, function and
// priority.
template <class T>
void Put(BEHAVIOR::CBehaviorRegistry& r, const std::string& key, BEHAVIOR::TBehaviorFunc func, int priority)
{
    r.Replace(key, new T(key, func, priority));
}

}

void RegisterUIBehaviors(BEHAVIOR::CBehaviorRegistry& r)
{
    using namespace BEHAVIOR;
    Put<CEdgeBufferBehavior>(r, "MaintainEdgeBufferLapCounter", &MaintainEdgeBufferLapCounter, 0);
    Put<CLapCounterBufferBehavior>(r, "MaintainLapCountBuffer", &MaintainLapCountBuffer, 0);
    Put<CRelativePositionBehavior>(r, "MaintainRelativePosition", &MaintainRelativePosition, 0);
    Put<CLapDisplayBehavior>(r, "AttachPlayerToLapCounter", &AttachPlayerToLapCounter, 0);
    Put<CTimerDisplayBehavior>(r, "AttachPlayerToHudTimer", &AttachPlayerToHudTimer, 0);
    Put<CNozzleDisplayBehavior>(r, "AttachPlayerToCurrentNozzle", &AttachPlayerToCurrentNozzle, 0);
    Put<CTimerDisplayBehavior>(r, "AttachPlayerToRoundTimer", &AttachPlayerToRoundTimer, 0);
    Put<CLapCounterBufferBehavior>(r, "AttachLapTimerToLapCounter", &AttachLapTimerToLapCounter, 0);
    Put<CEdgeBufferBehavior>(r, "MaintainLapTimerBuffer", &MaintainLapTimerBuffer, 0);
    Put<CEdgeBufferBehavior>(r, "MaintainPaintMeterBuffer", &MaintainPaintMeterBuffer, 0);
    Put<CPaintMeterBehavior>(r, "PaintMeter", &PaintMeter, 0);
    Put<CHUDScaleImageBehavior>(r, "HUDScaleImage", &HUDScaleImage, 0);
    for (int t = 0; t < MaxTeams; ++t)
    {
        // Keys count teams from 1 while the index passed on counts from 0, so t = 0 registers
        // "PercentTeam1". The extra index argument is why Put is not used.
        const std::string key = "PercentTeam" + std::to_string(t + 1);
        r.Replace(key, new CPercentTeamBehavior(key, nullptr, 0, t));
    }
    Put<CBehavior>(r, "MainMenuInput", &MainMenuInput, 0);
    Put<CBehavior>(r, "MainMenuInit", &MainMenuInit, 2);
    // Configure sets timings only on a CSplashFadeBehavior, so these three functions need that
    // class.
    Put<CSplashFadeBehavior>(r, "ZembraSplashFade", &ZembraSplashFade, 0);
    Put<CSplashFadeBehavior>(r, "ZembraSplashFade2", &ZembraSplashFade2, 0);
    Put<CSplashFadeBehavior>(r, "ZembraSplashFade3", &ZembraSplashFade3, 0);
    Put<CTextFlashBehavior>(r, "StartTextFlash", &StartTextFlash, 0);
    Put<CMainMenuButtonBehavior>(r, "MainMenuButton", &MainMenuButton, 0);
    Put<CBehavior>(r, "MenuItem", &MenuItem, 1);
    Put<CBehavior>(r, "TextMenuItem", &TextMenuItem, 1);
    Put<CBehavior>(r, "MenuSelector", &MenuSelector, 0);
}
}
