/*
 * Runs a small state machine in which the current state is a function pointer held in the choice
 * record. Choosing draws a turret and switches to chasing; chasing copies that turret's position
 * every frame and goes back to choosing when the turret is gone or shares the owner's team. A
 * switch only changes the pointer, so the new state first runs on the next update. Both the choice
 * and the timed reconsideration restart the one clock.
 */
#include "ai/TargetChoice.h"

#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "core/math/Random.h"
#include "gameplay/Teams.h"

#include <vector>

namespace AI
{
void STargetChoice::Update(const CGameObject& owner, const ID::CIDManager& ids, double dt)
{
    mClock += dt;
    mState(*this, owner, ids);
}

void ChooseTarget(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids)
{
    choice.mClock = 0.0;
    const int ownTeam = BEHAVIOR::TeamOf(&owner);
    // Unheld turrets go to the front, those of other teams to the back.
    struct SCandidate
    {
        std::uint32_t id;
        const CWorldObject* turret;
    };
    std::vector<SCandidate> candidates;
    int unheld = 0;
    for (const CWorldObject* turret : ids.GetTurrets())
    {
        // The id parsed from the name must lead back to this same object, because chasing finds
        // the turret by that id alone.
        const std::uint32_t id = turret ? ID::GetIDFromName(turret->mName) : 0;
        if (!turret || ids.GetTurret(id) != turret)
            continue;
        const int team = BEHAVIOR::TeamOf(turret);
        if (team == BEHAVIOR::NoTeam)
        {
            candidates.insert(candidates.begin(), SCandidate{id, turret});
            ++unheld;
        }
        else if (team != ownTeam)
            candidates.push_back(SCandidate{id, turret});
    }
    // The state stays as it is, so a driver that finds no candidate tries again next frame.
    if (candidates.empty())
        return;
    // Unheld turrets fill the first slots: with 2 unheld and 3 others the draw covers indices 0 to
    // 1, with none unheld and 3 others 0 to 2.
    const int pool = unheld > 0 ? unheld : static_cast<int>(candidates.size());
    const SCandidate& pick = candidates[static_cast<std::size_t>(MATH::RandomInt(0, pool - 1))];
    choice.mTargetID = pick.id;
    choice.mTargetPoint = pick.turret->mPosition;
    choice.mState = &ChaseTarget;
}

void ChaseTarget(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids)
{
    const CWorldObject* target = ids.GetTurret(choice.mTargetID);
    if (!target)
    {
        // The turret left the game: choose again, steering on for now.
        choice.mState = &ChooseTarget;
        return;
    }
    if (BEHAVIOR::TeamOf(target) == BEHAVIOR::TeamOf(&owner))
    {
        choice.mState = &ChooseTarget;
        // Unlike a vanished turret, whose last position is kept, a turret won by the team resets
        // the point to the origin.
        choice.mTargetPoint = MATH::SVector3<float>(0.0f, 0.0f, 0.0f);
        return;
    }
    choice.mTargetPoint = target->mPosition;
    if (choice.mClock > ReconsiderInterval)
        ReconsiderTarget(choice, owner, ids);
}

void ReconsiderTarget(STargetChoice& choice, const CGameObject& owner, const ID::CIDManager& ids)
{
    choice.mClock = 0.0;
    if (!choice.IsChasing())
        return;
    const int ownTeam = BEHAVIOR::TeamOf(&owner);
    // The owner is a player car within range of itself: it is not a mate.
    int mates = -1, opponents = 0;
    for (int i = 0; i < ids.GetPlayerCount(); ++i)
    {
        const CWorldObject* car = ids.GetPlayerByIndex(i);
        if (!car || (car->mPosition - owner.mPosition).LengthSquaredD() > CrowdDistanceSquared)
            continue;
        if (BEHAVIOR::TeamOf(car) == ownTeam)
            ++mates;
        else
            ++opponents;
    }
    // One teammate in range makes mates 1 and is enough; a single opponent is not.
    if ((mates > 0 || opponents > 1) && MATH::RandomUnit() < ReconsiderChance)
        choice.mState = &ChooseTarget;
}
}
