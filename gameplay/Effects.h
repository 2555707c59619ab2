#pragma once
// A car's timed effects: paint under the car (type 0) and the power-ups
// (types 1 to 10). Every frame the list runs its effects and writes the
// car's "LinearAccel" (the product of the effects' factors times
// "BaseAccel") and "LinearPaintDrag" (the sum of their drags), which the car
// controller reads. The driver behaviour owns the list and the car's weapon
// inventory, and hands the inventory to Execute: the effects that give
// weapons or suspend the ammunition cost act on it (without one they do
// nothing to weapons).
#include "gameplay/Behavior.h"

#include <cstdint>
#include <vector>

class CBaseObject;
class CWeaponInventory;

namespace BEHAVIOR
{
class CEffectList;

enum TEffectType : int
{
    EFFECT_PAINT = 0,
    EFFECT_GIVE_SHOTGUN = 5,
    EFFECT_GIVE_RAIN = 6,
    EFFECT_GIVE_FLARE = 7,
    EFFECT_SPEED_BOOST = 8,
    EFFECT_FREE_AMMO = 9,
    EFFECT_FREE_AMMO_2 = 10,
};

class CPowerupEffect : public CBehavior
{
public:
    explicit CPowerupEffect(int type);
    CBehavior* Clone() override { return new CPowerupEffect(*this); }

    int GetType() const { return mType; }
    bool IsPositive() const { return mPositive; }
    void SetPositive(bool positive) { mPositive = positive; }
    float GetTimeLeft() const { return mTimeLeft; }
    void SetTimeLeft(float t);
    float GetStrength() const { return mStrength; }
    void SetStrength(float s);
    float GetDuration() const { return mDuration; }

    // Full time and strength again, drag 0; the state is kept.
    void Restart();
    // Back to the type's start, run at the next Execute.
    void StartAgain();

    // The factor and drag rules at the current strength.
    float Factor() const;
    float Drag() const;

    std::int32_t mType;
    float mAccelFactor = 1.0f;
    float mTimeLeft = 0.0f;
    float mDuration = 0.0f;
    float mStrength = 1.0f;
    float mDrag = 0.0f;
    bool mPositive = false;
    // The car this speed boost turned the motion blur on for (it turns it
    // off there, whoever the local player is by then).
    bool mBlurTurnedOn = false;

    // Set by the list for the duration of one run of the effect.
    CWeaponInventory* mWeapons = nullptr;
    const CEffectList* mList = nullptr;
};

class CEffectList
{
public:
    CEffectList() = default;
    // Only empty lists are copied (prototype and fresh clones): the copy
    // holds copies of the entries, so no effect has two owners.
    CEffectList(const CEffectList& other);
    CEffectList& operator=(const CEffectList&) = delete;
    virtual ~CEffectList();

    // Restarts the effect of that type when the list has one (starts it
    // afresh when it has already ended), else appends a new one. Either way
    // the positive flag is set and the effect is returned.
    CPowerupEffect* AddEffect(int type, bool positive);
    bool HasEffect(int type) const;
    // Whether an effect of type 9 or 10 is running (not ended).
    bool AmmoFree() const;
    CPowerupEffect* GetEffect(int type) const;

    virtual void Execute(CBaseObject* owner, CWeaponInventory* weapons);
    virtual CEffectList* Clone() const { return new CEffectList(*this); }

    const std::vector<CPowerupEffect*>& Effects() const { return mEffects; }

private:
    std::vector<CPowerupEffect*> mEffects;
};
}
