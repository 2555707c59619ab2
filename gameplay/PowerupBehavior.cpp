/*
 * Runs the pads that give a passing player's car an effect, then vanish until their respawn time
 * is over. PowerupStart prepares the body once and hands over to PowerupPad, which calls UpdatePad
 * each time it runs. Offline or on the host a contact leads to Take; a client reaches the same
 * Take only through the host's pickup message.
 */
#include "gameplay/PowerupBehavior.h"

#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/Effects.h"
#include "gameplay/RaceState.h"
#include "gameplay/TurretBehavior.h"
#include "physics/RigidBody.h"

#include <vector>

namespace BEHAVIOR
{
namespace
{
constexpr float PAD_BLIP_SIZE = 4.0f;

using RACE::BodyOf;
using RACE::IdOf;

// The effect list of a car's driver, or null.
CEffectList* EffectListOf(const CWorldObject* car)
{
    CDriverBehavior* driver = car ? FindDriverBehavior(car) : nullptr;
    return driver ? driver->GetEffectList() : nullptr;
}
}

// A null stateFunc starts the pad at PowerupStart. Effect and respawn time both come from the
// table row of kind.
CPowerupBehavior::CPowerupBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int kind)
    : CBehavior(name, stateFunc ? stateFunc : &PowerupStart, priority),
      mKind(kind),
      mEffectType(PadKindOf(kind).effectType),
      mPad(PadKindOf(kind).respawnTime)
{
}

void CPowerupBehavior::Execute(CBaseObject* owner)
{
    auto* pad = dynamic_cast<CWorldObject*>(owner);
    // Take hides the pad, so its blip leaves the mini map until it respawns.
    if (pad && pad->IsVisible())
        PushMiniMapBlip(pad, MATH::SVector3<float>(1.0f, 1.0f, 1.0f), PAD_BLIP_SIZE);
    CBehavior::Execute(owner);
}

void CPowerupBehavior::UpdatePad(CWorldObject* pad)
{
    // Must come before the availability test, so that a pad taken by a message starts its respawn
    // clock in this same frame.
    if (CORE::IsClient())
        ApplyClientPickups(pad);
    if (mPad.IsAvailable())
    {
        if (!CORE::IsClient())
            TakeFirstPlayerContact(pad);
        return;
    }
    if (mPad.Step(TIMER::CGameTimer::FrameTime()))
        pad->mState |= OBJECT_STATE_VISIBLE;
}

// The pad is used up even if the player turns out to have no effect list.
void CPowerupBehavior::Take(CWorldObject* pad, std::uint32_t playerId)
{
    GivePowerupEffect(playerId, mEffectType);
    mPad.Take();
    pad->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_VISIBLE);
}

void CPowerupBehavior::ApplyClientPickups(CWorldObject* pad)
{
    CORE::SGameMessage message;
    while (CORE::ReceiveGameMessage(IdOf(pad), CORE::MSG_POWERUP_PICKUP, message))
        Take(pad, message.Id(1));
}

void CPowerupBehavior::TakeFirstPlayerContact(CWorldObject* pad)
{
    PHYSICS::CRigidBody* body = BodyOf(pad);
    if (!body)
        return;
    std::vector<std::uint32_t> ids;
    // One id per contact, in the same order, so the index found below points back into this list.
    for (CGameObject* partner : body->mContacts)
        ids.push_back(IdOf(partner));
    const ID::CIDManager& players = ID::CIDManager::Instance();
    // If several players touch the pad in one frame, only the first in contact order gets it.
    const int first = FirstPlayerContact(ids, [&players](std::uint32_t id) { return players.IsPlayer(id); });
    if (first < 0)
        return;
    const std::uint32_t playerId = ids[static_cast<std::size_t>(first)];
    Take(pad, playerId);
    // Offline there is nobody to tell. The pad's id goes first and the player's second, where
    // ApplyClientPickups reads it as Id(1).
    if (CORE::IsHost())
    {
        CORE::SGameMessage message(CORE::MSG_POWERUP_PICKUP);
        message.Add(IdOf(pad));
        message.Add(playerId);
        CORE::SendGameMessage(message);
    }
}

void GivePowerupEffect(std::uint32_t playerId, int effectType)
{
    if (playerId == 0)
        return;
    CEffectList* effects = EffectListOf(ID::CIDManager::Instance().GetPlayer(playerId));
    if (effects)
        effects->AddEffect(effectType, true);
}

void PowerupStart(CBehavior* self, CBaseObject* owner)
{
    auto* pad = dynamic_cast<CWorldObject*>(owner);
    if (!pad)
        return;
    if (PHYSICS::CRigidBody* body = BodyOf(pad))
    {
        // Cars drive through the pad and it doesn't fall, yet the body has to stay, since its
        // contact list is how a pickup is noticed.
        body->mCollide = 0;
        body->mGravity = 0;
    }
    // Later frames skip the setup; the direct call lets the pad work in this frame already.
    self->mStateFunc = &PowerupPad;
    PowerupPad(self, owner);
}

void PowerupPad(CBehavior* self, CBaseObject* owner)
{
    auto* behavior = dynamic_cast<CPowerupBehavior*>(self);
    auto* pad = dynamic_cast<CWorldObject*>(owner);
    if (behavior && pad)
        behavior->UpdatePad(pad);
}
}
