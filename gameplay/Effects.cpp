/*
 * Runs a car's effects as small state machines: the start function picked by StartOf either ends
 * the effect at once or sets its factor, time, strength and drag and hands over to a countdown.
 * CEffectList::Execute runs them in turn, multiplies the factors, adds the drags and writes both
 * results into the owner's flags. An ended effect is only flagged removed; the list frees it at
 * its next Execute, and until then AddEffect can revive it. An effect's inventory and list
 * pointers are set just while the list runs it.
 */
#include "gameplay/Effects.h"

#include "core/BaseObject.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/RaceState.h"
#include "gameplay/Weapons.h"
#include "render/GameWorld.h"
#include "render/RenderServices.h"

#include <algorithm>

namespace BEHAVIOR
{
namespace
{
constexpr float PaintFactor = 1.8f, PaintTime = 0.1f, PaintDrag = 2.0f;
constexpr float BoostFactor = 1.5f, BoostTime = 15.0f;
constexpr float FreeAmmoTime = 20.0f;

using RACE::FrameTime;

CPowerupEffect* AsEffect(CBehavior* self)
{
    return dynamic_cast<CPowerupEffect*>(self);
}

void SetMotionBlur(bool on)
{
    if (GRAPHICS::CGameWorld* world = GRAPHICS::SERVICES::CurrentGameWorld())
    {
        world->mMotionBlur = on;
        world->mBlurFresh = true;
    }
}

bool IsLocalPlayersCar(const CBaseObject* owner)
{
    // Without the null test, a null owner would match a missing local player.
    return owner && owner == static_cast<const CBaseObject*>(ID::CIDManager::Instance().GetLocalPlayer());
}

void Begin(CPowerupEffect* e, float factor, float time, float drag)
{
    e->mAccelFactor = factor;
    e->mTimeLeft = e->mDuration = time;
    e->mStrength = 1.0f;
    e->mDrag = drag;
    e->mRemoved = false;
}

// One frame off the clock; true once the time is up (the effect is then
// flagged removed).
bool RunsOut(CPowerupEffect& e)
{
    e.SetTimeLeft(e.mTimeLeft - FrameTime());
    if (e.mTimeLeft > 0.0f)
        return false;
    e.mRemoved = true;
    return true;
}

void Countdown(CBehavior* self, CBaseObject*)
{
    CPowerupEffect* e = AsEffect(self);
    if (!e)
        return;
    const bool ended = RunsOut(*e);
    // Strength falls in a straight line from 1 to 0: a boost with 7.5 left of 15 stands at 0.5. A
    // zero duration gives 0 instead of a division by zero.
    e->mStrength = e->mDuration > 0.0f ? std::clamp(e->mTimeLeft / e->mDuration, 0.0f, 1.0f) : 0.0f;
    if (ended && e->mBlurTurnedOn)
    {
        SetMotionBlur(false);
        e->mBlurTurnedOn = false;
    }
}

void AmmoCountdown(CBehavior* self, CBaseObject*)
{
    CPowerupEffect* e = AsEffect(self);
    // RunsOut flags this effect removed before AmmoFree looks, so it does not count itself. If
    // type 9 ends while type 10 still runs, ammunition stays free.
    if (!e || !RunsOut(*e))
        return;
    // Types 9 and 10 share the inventory's one switch: it goes back on only
    // when neither runs any more.
    if (e->mWeapons && !(e->mList && e->mList->AmmoFree()))
        e->mWeapons->SetConsumeAmmo(true);
}

void PaintStart(CBehavior* self, CBaseObject*)
{
    CPowerupEffect* e = AsEffect(self);
    if (!e)
        return;
    // Unlike the boost and free ammunition starts, this one takes no time off in its first run, so
    // paint acts at full strength for that frame.
    Begin(e, PaintFactor, PaintTime, PaintDrag);
    e->mStateFunc = &Countdown;
}

void BoostStart(CBehavior* self, CBaseObject* owner)
{
    CPowerupEffect* e = AsEffect(self);
    if (!e)
        return;
    Begin(e, BoostFactor, BoostTime, 0.0f);
    if (IsLocalPlayersCar(owner))
    {
        SetMotionBlur(true);
        e->mBlurTurnedOn = true;
    }
    e->mStateFunc = &Countdown;
    Countdown(self, owner);
}

void FreeAmmoStart(CBehavior* self, CBaseObject* owner)
{
    CPowerupEffect* e = AsEffect(self);
    if (!e)
        return;
    Begin(e, 1.0f, FreeAmmoTime, 0.0f);
    if (e->mWeapons)
        e->mWeapons->SetConsumeAmmo(false);
    e->mStateFunc = &AmmoCountdown;
    AmmoCountdown(self, owner);
}

void GiveWeaponStart(CBehavior* self, CBaseObject*)
{
    CPowerupEffect* e = AsEffect(self);
    if (!e)
        return;
    static constexpr int weaponOfEffect[] = {WEAPON_SHOTGUN, WEAPON_RAIN, WEAPON_FLARE};
    if (e->mWeapons && e->mType >= EFFECT_GIVE_SHOTGUN && e->mType <= EFFECT_GIVE_FLARE)
        e->mWeapons->GiveWeapon(weaponOfEffect[e->mType - EFFECT_GIVE_SHOTGUN]);
    e->mRemoved = true;
}

void EndAtOnce(CBehavior* self, CBaseObject*)
{
    self->mRemoved = true;
}

TBehaviorFunc StartOf(int type)
{
    if (type == EFFECT_PAINT)
        return &PaintStart;
    if (type >= 1 && type <= 4)
        return &EndAtOnce;
    if (type >= EFFECT_GIVE_SHOTGUN && type <= EFFECT_GIVE_FLARE)
        return &GiveWeaponStart;
    if (type == EFFECT_SPEED_BOOST)
        return &BoostStart;
    if (type == EFFECT_FREE_AMMO || type == EFFECT_FREE_AMMO_2)
        return &FreeAmmoStart;
    return nullptr;
}
}

CPowerupEffect::CPowerupEffect(int type) : CBehavior("Effect", StartOf(type), 0), mType(type) {}

void CPowerupEffect::SetTimeLeft(float t)
{
    mTimeLeft = t < 0.0f ? 0.0f : t;
}

void CPowerupEffect::SetStrength(float s)
{
    mStrength = std::clamp(s, 0.0f, 1.0f);
}

// The state is kept, so a start that has already run does not set the drag again: paint of another
// colour, once renewed, slows the car through its factor alone.
void CPowerupEffect::Restart()
{
    mTimeLeft = mDuration;
    mStrength = 1.0f;
    mDrag = 0.0f;
    mRemoved = false;
}

void CPowerupEffect::StartAgain()
{
    mStateFunc = StartOf(mType);
    mRemoved = false;
}

// Fades between the full effect and 1, which changes nothing. A factor of 1.8 gives 1.8 when
// positive and 1 / 1.8 = 0.556 when negative; at strength 0.5 these become 1.4 and 0.778. A zero
// factor counts as 1 in the negative case, to avoid dividing by it.
float CPowerupEffect::Factor() const
{
    const float s = mStrength, m = mAccelFactor;
    if (mPositive)
        return m * s + (1.0f - s);
    return (m != 0.0f ? 1.0f / m : 1.0f) * s + (1.0f - s);
}

float CPowerupEffect::Drag() const
{
    return mPositive ? 0.0f : mDrag * mStrength;
}

CEffectList::CEffectList(const CEffectList& other)
{
    mEffects.reserve(other.mEffects.size());
    for (CPowerupEffect* e : other.mEffects)
        mEffects.push_back(new CPowerupEffect(*e));
}

CEffectList::~CEffectList()
{
    for (CPowerupEffect* e : mEffects)
        delete e;
}

CPowerupEffect* CEffectList::GetEffect(int type) const
{
    for (CPowerupEffect* e : mEffects)
        if (e->mType == type)
            return e;
    return nullptr;
}

CPowerupEffect* CEffectList::AddEffect(int type, bool positive)
{
    // Looking for the type first keeps effects of one type from stacking: a second boost renews
    // the first.
    CPowerupEffect* e = GetEffect(type);
    if (!e)
    {
        e = new CPowerupEffect(type);
        mEffects.push_back(e);
    }
    else if (e->mRemoved)
        // It ended last frame and waits to be dropped: a new pick-up runs
        // the whole start again (weapons, blur, the ammunition switch).
        e->StartAgain();
    else
        e->Restart();
    e->mPositive = positive;
    return e;
}

bool CEffectList::HasEffect(int type) const
{
    return GetEffect(type) != nullptr;
}

bool CEffectList::AmmoFree() const
{
    for (const CPowerupEffect* e : mEffects)
        if ((e->mType == EFFECT_FREE_AMMO || e->mType == EFFECT_FREE_AMMO_2) && !e->mRemoved)
            return true;
    return false;
}

void CEffectList::Execute(CBaseObject* owner, CWeaponInventory* weapons)
{
    double product = 1.0, dragSum = 0.0;
    for (std::size_t i = 0; i < mEffects.size();)
    {
        CPowerupEffect* e = mEffects[i];
        if (e->mRemoved)
        {
            delete e;
            // Erasing moves the next entry into slot i, so i is not advanced.
            mEffects.erase(mEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        e->mWeapons = weapons;
        e->mList = this;
        e->Execute(owner);
        e->mWeapons = nullptr;
        e->mList = nullptr;
        product *= e->Factor();
        dragSum += e->Drag();
        ++i;
    }
    if (!owner)
        return;
    // Worked out from BaseAccel each frame, so factors do not pile up over time: a base of 10 with
    // positive paint (1.8) and a positive boost (1.5) at full strength gives 27.
    owner->mFlags["LinearAccel"] = static_cast<float>(product * owner->mFlags["BaseAccel"]);
    owner->mFlags["LinearPaintDrag"] = static_cast<float>(dragSum);
}
}
