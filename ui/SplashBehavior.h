#pragma once
// The splash screens: an image fades in, stays, fades out, and the level
// passes on to the next one; Enter or Space skips at once, and after a
// reload every splash passes on in its first frame.
#include "gameplay/Behavior.h"

#include <string>

namespace BEHAVIOR
{
class CSplashFadeBehavior : public CBehavior
{
public:
    CSplashFadeBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
        : CBehavior(name, stateFunc, priority)
    {
    }
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CSplashFadeBehavior(*this); }

    // One frame of the splash with that frame time and skip key; the level
    // switch it asks for is written to the manager. The owner's graphics
    // object takes the alpha.
    void Step(CBaseObject* owner, float dt, bool skip, bool reloading);

    float mDelay = 0.0f;
    float mFadeInTime = 0.0f;
    float mFadeInElapsed = 0.0f;
    float mHold = 0.0f;
    float mFadeOutTime = 0.0f;
    float mFadeOutElapsed = 0.0f;
    float mFinalWait = 0.0f;
    std::string mNextLevel;
};

// The first-frame state functions: each sets its splash's timings.
void ZembraSplashFade(CBehavior* self, CBaseObject* owner);
void ZembraSplashFade2(CBehavior* self, CBaseObject* owner);
void ZembraSplashFade3(CBehavior* self, CBaseObject* owner);
}
