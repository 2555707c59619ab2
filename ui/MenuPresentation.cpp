/*
 * Drives three menu effects in two stages: a state function sets up its behaviour and clears
 * mStateFunc, and Execute then does the per-frame work. The button and the text share one fade
 * timer and write its alpha to the owner's graphics, while the position behaviour rescales stored
 * layout coordinates.
 */
#include "ui/MenuPresentation.h"

#include "core/GameTimer.h"
#include "core/HUDObject.h"
#include "gameplay/RaceState.h"
#include "render/GraphicsObject.h"
#include "ui/MenuFramework.h"

namespace BEHAVIOR
{
bool SFadeCycle::Advance(float dt, float& alpha)
{
    // A phase ends only once its elapsed time exceeds its length, so the last step can overshoot:
    // 0.1 s in 0.04 s frames gives alpha 0.4, 0.8, 1.2. A zero-length phase still takes a frame.
    if (fadeInElapsed <= fadeInTime)
    {
        fadeInElapsed += dt;
        alpha = fadeInTime > 0.0f ? fadeInElapsed / fadeInTime : 1.0f;
        return true;
    }
    if (holdElapsed <= holdTime)
    {
        holdElapsed += dt;
        return false;
    }
    if (fadeOutElapsed <= fadeOutTime)
    {
        fadeOutElapsed += dt;
        alpha = fadeOutTime > 0.0f ? 1.0f - fadeOutElapsed / fadeOutTime : 0.0f;
        return true;
    }
    // Restarting uses up a frame of its own, and dt is not counted in it.
    fadeInElapsed = holdElapsed = fadeOutElapsed = 0.0f;
    return false;
}

namespace
{
using BEHAVIOR::RACE::FrameTime;

void StartCycle(SFadeCycle& cycle, float phaseTime)
{
    cycle.fadeInTime = cycle.holdTime = cycle.fadeOutTime = phaseTime;
}
}

void MainMenuButton(CBehavior* self, CBaseObject* owner)
{
    if (auto* b = dynamic_cast<CMainMenuButtonBehavior*>(self))
        StartCycle(b->mCycle, 0.1f);
    MENU::SetAlpha(MENU::GraphicsOf(owner), 1.0f);
    self->mStateFunc = nullptr;
}

void CMainMenuButtonBehavior::Execute(CBaseObject* owner)
{
    CBehavior::Execute(owner);
    if (!owner || !owner->IsVisible())
        return;
    const bool selected = owner->mFlags["MenuPosition"] == MENU::GetSelection();
    float alpha = 1.0f;
    // Unselected buttons advance too, but a hidden one has returned above and its cycle pauses.
    if (mCycle.Advance(FrameTime(), alpha))
        MENU::SetAlpha(MENU::GraphicsOf(owner), selected ? alpha : 1.0f);
}

void StartTextFlash(CBehavior* self, CBaseObject* owner)
{
    if (auto* b = dynamic_cast<CTextFlashBehavior*>(self))
        StartCycle(b->mCycle, 1.0f);
    MENU::SetAlpha(MENU::GraphicsOf(owner), 0.0f);
    if (auto* item = dynamic_cast<CHUDObject*>(owner))
    {
        int w = 800, h = 600;
        MENU::WindowSize(w, h);
        // Scales in place, so a second run would scale the result again.
        item->mPosition.x = static_cast<float>(w) * LAYOUT_X_FACTOR * item->mPosition.x;
        item->mPosition.y = static_cast<float>(h) * LAYOUT_Y_FACTOR * item->mPosition.y;
    }
    self->mStateFunc = nullptr;
}

void CTextFlashBehavior::Execute(CBaseObject* owner)
{
    CBehavior::Execute(owner);
    float alpha = 1.0f;
    if (mCycle.Advance(FrameTime(), alpha))
        MENU::SetAlpha(MENU::GraphicsOf(owner), alpha);
}

void MaintainRelativePosition(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CRelativePositionBehavior*>(self);
    if (auto* item = dynamic_cast<CHUDObject*>(owner); b && item)
    {
        // Keeps the authored place before Execute overwrites mPosition.
        b->mLayoutX = item->mPosition.x;
        b->mLayoutY = item->mPosition.y;
    }
    self->mStateFunc = nullptr;
}

void CRelativePositionBehavior::Execute(CBaseObject* owner)
{
    CBehavior::Execute(owner);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    if (!item)
        return;
    int w = 800, h = 600;
    MENU::WindowSize(w, h);
    // Starting from the stored layout stops scaling from accumulating: x 400 in a 1600-wide window
    // gives 800 every frame.
    item->mPosition.x = static_cast<float>(w) * LAYOUT_X_FACTOR * mLayoutX;
    item->mPosition.y = static_cast<float>(h) * LAYOUT_Y_FACTOR * mLayoutY;
}
}
