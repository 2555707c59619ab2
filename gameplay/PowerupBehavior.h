#pragma once
// Power-up pads ("RefillTankPowerup", "SpeedBoostPowerup", "ShotgunPowerup",
// "RainPowerup", "FlarePowerup", "InfinitePaintPowerup"): a car that touches
// a visible pad gets the pad's effect; the pad disappears and comes back
// after its respawn time, and shows on the minimap while it is there. Only
// offline or on the host are pickups detected; the host tells the clients
// (14), and a client's pad disappears only when that message arrives.
#include "core/Behavior.h"
#include "gameplay/PowerupRules.h"

#include <cstdint>

class CWorldObject;

namespace BEHAVIOR
{
class CPowerupBehavior : public CBehavior
{
public:
    CPowerupBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int kind);

    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CPowerupBehavior(*this); }

    int GetKind() const { return mKind; }
    void SetKind(int kind) { mKind = kind; }
    int GetEffectType() const { return mEffectType; }
    float GetRespawnTime() const { return mPad.RespawnTime(); }
    // Seconds the pad has been away (what the pad's world update carries).
    double GetRespawnTimer() const { return mPad.TimeAway(); }
    void SetRespawnTimer(double seconds) { mPad.SetTimeAway(seconds); }
    bool IsAvailable() const { return mPad.IsAvailable(); }
    void SetAvailable(bool available) { mPad.SetAvailable(available); }

    // One frame of the pad (the state after the first frame).
    void UpdatePad(CWorldObject* pad);

private:
    void Take(CWorldObject* pad, std::uint32_t playerId);
    void ApplyClientPickups(CWorldObject* pad);
    void TakeFirstPlayerContact(CWorldObject* pad);

    std::int32_t mKind;
    std::int32_t mEffectType;
    CPadState mPad;
};

// Adds the effect to the driver of the player car of that id; nothing for
// an id that is no player's or a car without a driver.
void GivePowerupEffect(std::uint32_t playerId, int effectType);

// State functions: the first frame turns the pad's body into a still
// trigger, then every frame runs the pad.
void PowerupStart(CBehavior* self, CBaseObject* owner);
void PowerupPad(CBehavior* self, CBaseObject* owner);
}
