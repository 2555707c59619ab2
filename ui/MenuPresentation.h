#pragma once
// The menus' presentation behaviours: the selected button pulses, a text
// fades in and out, an object keeps its place as the window changes size.
#include "gameplay/Behavior.h"

namespace BEHAVIOR
{
// Fade in, hold, fade out, restart: the cycle of the pulsing button and of
// the flashing text.
struct SFadeCycle
{
    float fadeInElapsed = 0.0f;
    float fadeInTime = 0.0f;
    float holdElapsed = 0.0f;
    float holdTime = 0.0f;
    float fadeOutElapsed = 0.0f;
    float fadeOutTime = 0.0f;

    // One frame of the cycle. True, with the alpha the phase gives, while it
    // fades; false while it holds or restarts.
    bool Advance(float dt, float& alpha);
};

// "MainMenuButton": the selected button blinks, the others stay opaque.
class CMainMenuButtonBehavior : public CBehavior
{
public:
    CMainMenuButtonBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
        : CBehavior(name, stateFunc, priority)
    {
    }
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CMainMenuButtonBehavior(*this); }

    SFadeCycle mCycle;
};

// "StartTextFlash": a text fades in over 1 s, stays 1 s, fades out over 1 s.
class CTextFlashBehavior : public CBehavior
{
public:
    CTextFlashBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
        : CBehavior(name, stateFunc, priority)
    {
    }
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CTextFlashBehavior(*this); }

    SFadeCycle mCycle;
};

// "MaintainRelativePosition": a place authored for 800 x 600 kept in
// proportion to the window.
class CRelativePositionBehavior : public CBehavior
{
public:
    CRelativePositionBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
        : CBehavior(name, stateFunc, priority)
    {
    }
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CRelativePositionBehavior(*this); }

    float mLayoutX = 0.0f;
    float mLayoutY = 0.0f;
};

// The first-frame state functions of the three keys.
void MainMenuButton(CBehavior* self, CBaseObject* owner);
void StartTextFlash(CBehavior* self, CBaseObject* owner);
void MaintainRelativePosition(CBehavior* self, CBaseObject* owner);

// Layouts are authored for an 800 x 600 window.
constexpr float LAYOUT_X_FACTOR = 0.00125f;
constexpr float LAYOUT_Y_FACTOR = 0.0016666667f;
}
