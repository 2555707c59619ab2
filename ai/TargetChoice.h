#pragma once
// Which turret an AI driver heads for. It draws one at random, preferring
// turrets that no team holds and otherwise taking one of another team;
// follows it every frame; chooses again once its own team holds it, and,
// about once a second, by chance when other cars crowd round it. The turret
// is held by its id and looked up in the id manager every frame, so a
// turret that dies is simply no longer found.
#include "core/math/Vector.h"

#include <cstdint>

class CGameObject;

namespace ID
{
class CIDManager;
}

namespace AI
{
struct STargetChoice;
using TTargetStateFunc = void (*)(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids);

void ChooseTarget(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids);
void ChaseTarget(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids);
// Counts the player cars within CrowdDistanceSquared of the owner; a
// teammate near, or else two opponents near, sends the driver back to
// choosing with probability ReconsiderChance.
void ReconsiderTarget(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids);

inline constexpr double ReconsiderInterval = 1.0;
inline constexpr double CrowdDistanceSquared = 4000.0;
inline constexpr float ReconsiderChance = 0.1f;

struct STargetChoice
{
    TTargetStateFunc mState = &ChooseTarget;
    std::uint32_t mTargetID = 0;  // the chosen turret's id; 0 before the first choice
    MATH::SVector3<float> mTargetPoint{0.0f, 0.0f, 0.0f};
    double mClock = 0.0;          // game time since the last choice or reconsideration

    // One frame: advances the clock and runs the current state.
    void Update(const CGameObject& owner, const ID::CIDManager& ids, double dt);
    bool IsChasing() const { return mState == &ChaseTarget; }
};
}
