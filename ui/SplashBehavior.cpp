/*
 * Plays a timed splash and then asks the object manager for the next level. The first-frame
 * functions set the timings through Configure; Execute then passes the frame time and the skip
 * keys to Step, which works through delay, fade in, hold, fade out and final wait, one phase per
 * frame.
 */
#include "ui/SplashBehavior.h"

#include "core/GameTimer.h"
#include "core/ObjectManager.h"
#include "ui/MenuFramework.h"

namespace BEHAVIOR
{
namespace
{
void RequestSwitch(const std::string& level)
{
    if (CObjectManager* m = CObjectManager::sManager)
    {
        m->SetNextLevel(level);
        m->mSwitchPending = true;
    }
}

void Configure(CBehavior* self, CBaseObject* owner, float delay, float hold, float finalWait, const char* next)
{
    if (auto* s = dynamic_cast<CSplashFadeBehavior*>(self))
    {
        s->mDelay = delay;
        s->mFadeInTime = 2.0f;
        s->mHold = hold;
        s->mFadeOutTime = 2.0f;
        s->mFinalWait = finalWait;
        s->mNextLevel = next;
    }
    MENU::SetAlpha(MENU::GraphicsOf(owner), 0.0f);
    // Cleared so that the setup runs once; running it again would refill the countdowns that Step
    // uses up.
    self->mStateFunc = nullptr;
}
}

void ZembraSplashFade(CBehavior* self, CBaseObject* owner)
{
    // Lasts about 8 seconds unless skipped: 0.5 + 2 + 3 + 2 + 0.5.
    Configure(self, owner, 0.5f, 3.0f, 0.5f, "Zembra Splash");
}

void ZembraSplashFade2(CBehavior* self, CBaseObject* owner)
{
    Configure(self, owner, 0.0f, 2.0f, 1.0f, "Main Menu");
}

void ZembraSplashFade3(CBehavior* self, CBaseObject* owner)
{
    Configure(self, owner, 0.0f, 2.0f, 1.0f, "");
}

void CSplashFadeBehavior::Execute(CBaseObject* owner)
{
    // The base call comes first so that the timings are set before Step reads them; with all of
    // them at zero, Step would request the switch at once.
    CBehavior::Execute(owner);
    Step(owner, static_cast<float>(TIMER::CGameTimer::FrameTime()),
         MENU::KeyDown(MENU::KEY_ENTER) || MENU::KeyDown(MENU::KEY_SPACE), CObjectManager::Reloading_Game);
}

void CSplashFadeBehavior::Step(CBaseObject* owner, float dt, bool skip, bool reloading)
{
    if (reloading)
    {
        RequestSwitch(mNextLevel);
        return;
    }
    if (mDelay > 0.0f)
        mDelay -= dt;
    else if (mFadeInElapsed < mFadeInTime)
    {
        // Reaching this branch needs mFadeInTime above 0, so the division is defined.
        MENU::SetAlpha(MENU::GraphicsOf(owner), mFadeInElapsed / mFadeInTime);
        mFadeInElapsed += dt;
    }
    else if (mHold > 0.0f)
        mHold -= dt;
    else if (mFadeOutElapsed < mFadeOutTime)
    {
        MENU::SetAlpha(MENU::GraphicsOf(owner), 1.0f - mFadeOutElapsed / mFadeOutTime);
        mFadeOutElapsed += dt;
    }
    else
    {
        mFinalWait -= dt;
        if (mFinalWait <= 0.0f)
            RequestSwitch(mNextLevel);
    }
    if (skip)
        RequestSwitch(mNextLevel);
}
}
