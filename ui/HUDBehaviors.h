#pragma once
// The race HUD's behaviours: layouts that keep images and texts by a window
// edge or beside the lap counter, and read-outs of the lap, the time left,
// the nozzle, the teams' shares and the paint meter.
#include "core/math/Vector.h"
#include "gameplay/Behavior.h"

#include <string>

class CWorldObject;
namespace TIMER
{
class CGameTimer;
}

namespace BEHAVIOR
{
// Margins from the window's edges; below 0 a margin is not used.
class CEdgeBufferBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    CBehavior* Clone() override { return new CEdgeBufferBehavior(*this); }

    float mTop = -1.0f, mBottom = -1.0f, mLeft = -1.0f, mRight = -1.0f;
};

// Gaps to an anchor object; below 0 a gap is not used.
class CLapCounterBufferBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    CBehavior* Clone() override { return new CLapCounterBufferBehavior(*this); }

    CBaseObject* mAnchor = nullptr;
    float mAbove = -1.0f, mBelow = -1.0f, mLeftOf = -1.0f, mRightOf = -1.0f;
};

class CHUDScaleImageBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CHUDScaleImageBehavior(*this); }

    float mRelativeWidth = 0.0f, mRelativeHeight = 0.0f;
};

class CLapDisplayBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    CBehavior* Clone() override { return new CLapDisplayBehavior(*this); }

    CWorldObject* mPlayer = nullptr;
};

class CTimerDisplayBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    CBehavior* Clone() override { return new CTimerDisplayBehavior(*this); }

    CWorldObject* mPlayer = nullptr;
};

class CNozzleDisplayBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    CBehavior* Clone() override { return new CNozzleDisplayBehavior(*this); }

    CWorldObject* mPlayer = nullptr;
    int mLastWeaponType = -1;
};

class CPercentTeamBehavior : public CBehavior
{
public:
    CPercentTeamBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int team)
        : CBehavior(name, stateFunc, priority), mTeam(team)
    {
    }
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CPercentTeamBehavior(*this); }

    int mTeam;
};

class CPaintMeterBehavior : public CBehavior
{
public:
    using CBehavior::CBehavior;
    // A copy makes a flash timer of its own.
    CPaintMeterBehavior(const CPaintMeterBehavior& other) : CBehavior(other), mPlayer(other.mPlayer) {}
    // The flash timer goes with its meter.
    ~CPaintMeterBehavior() override;
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CPaintMeterBehavior(*this); }

    CWorldObject* mPlayer = nullptr;
    TIMER::CGameTimer* mFlashTimer = nullptr;
};

// First-frame state functions of the keys, and the per-frame ones they
// install.
void MaintainEdgeBufferLapCounter(CBehavior* self, CBaseObject* owner);
void MaintainLapTimerBuffer(CBehavior* self, CBaseObject* owner);
void MaintainPaintMeterBuffer(CBehavior* self, CBaseObject* owner);
void MaintainLapCountBuffer(CBehavior* self, CBaseObject* owner);
void AttachLapTimerToLapCounter(CBehavior* self, CBaseObject* owner);
void AttachPlayerToLapCounter(CBehavior* self, CBaseObject* owner);
void AttachPlayerToHudTimer(CBehavior* self, CBaseObject* owner);
void AttachPlayerToRoundTimer(CBehavior* self, CBaseObject* owner);
void AttachPlayerToCurrentNozzle(CBehavior* self, CBaseObject* owner);
void HUDScaleImage(CBehavior* self, CBaseObject* owner);
void PaintMeter(CBehavior* self, CBaseObject* owner);
void KeepEdgeBuffer(CBehavior* self, CBaseObject* owner);
void KeepEdgeBufferText(CBehavior* self, CBaseObject* owner);
void KeepBesideAnchor(CBehavior* self, CBaseObject* owner);
void KeepBesideAnchorText(CBehavior* self, CBaseObject* owner);
void ShowLapCount(CBehavior* self, CBaseObject* owner);
void ShowTimer(CBehavior* self, CBaseObject* owner);
void ShowCurrentNozzle(CBehavior* self, CBaseObject* owner);

// The rules, as functions of the values they read.
namespace HUD
{
// x or y of an object of half size `half` kept `near` from the low edge or
// `far` from the high edge (size `window`); `current` when neither is set.
float EdgePosition(float current, float near, float far, float half, float window);
// The same for a text drawn from its top left corner, `size` wide or high.
float EdgePositionText(float current, float near, float far, float size, float window);
// x or y beside an anchor at `anchor` of half size `anchorHalf`.
float BesidePosition(float current, float anchor, float before, float after, float anchorHalf, float half);
float BesidePositionText(float current, float anchor, float before, float after, float anchorHalf, float size);
// The lap shown from one; a counter that is no lap (negative, not finite,
// beyond the int range) shows the first.
std::string LapText(float lapCounter);
// "mm:ss:cc"; a field that is not finite or beyond the int range shows 0.
std::string TimerText(float minutes, float seconds, float milliseconds);
const char* NozzleTextureName(int weaponType);
// A team bar's centre in a window `width` wide.
MATH::SVector2<float> TeamBarPosition(int team, int teamsShown, int width, float imageHeight);
// v coordinates (top left, bottom left, bottom right, top right).
void TeamBarTexV(float share, float v[4]);
void PaintMeterTexV(float ammo, float capacity, float v[4]);
// The meter's colour at time t of the flash cycle (0 to 2 s).
void FlashColour(float r, float g, float b, float t, float out[3]);
}
}
