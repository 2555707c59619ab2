#include "gameplay/PowerupRules.h"

namespace BEHAVIOR
{
SPadKind PadKindOf(int kind)
{
    switch (kind)
    {
    case 0: return {PAD_EFFECT_NONE, 3.0f};
    // Kind 1 has no key of its own; its time away starts at 0 like the rest.
    case 1: return {PAD_EFFECT_NONE, 0.0f};
    case 2: return {PAD_EFFECT_SPEED_BOOST, 10.0f};
    case 3: return {PAD_EFFECT_SHOTGUN, 10.0f};
    case 4: return {PAD_EFFECT_RAIN, 15.0f};
    case 5: return {PAD_EFFECT_FLARE, 20.0f};
    case 6: return {PAD_EFFECT_FREE_AMMO, 20.0f};
    case 7: return {PAD_EFFECT_UNLIMITED_PAINT, 20.0f};
    default: return {PAD_EFFECT_UNKNOWN, 0.0f};
    }
}

bool CPadState::Step(double dt)
{
    if (mAvailable)
        return false;
    mTimeAway += dt;
    if (mTimeAway < mRespawnTime)
        return false;
    mTimeAway = 0.0;
    mAvailable = true;
    return true;
}
}
