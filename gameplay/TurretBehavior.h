#pragma once
// Turrets belong to whichever team paints them most. Every paint shot that
// touches a turret pulls its per-team alignment towards the shooter's team;
// when the team's share tips the balance the turret changes sides, bursts
// into its new colour and sprays twenty shots around itself. Bonus turrets
// fire nothing: each one a team holds makes that team's main turrets fire
// faster or throw more shots. Only offline or on the host do paint hits
// count; the host tells the clients every hit (17) and switch (18), and a
// client applies those. A turret's team is its "Team" flag (MaxTeams: none),
// which AI drivers read to choose their targets.
#include "gameplay/PaintBehavior.h"
#include "gameplay/TurretRules.h"

#include <vector>

class CWeaponInventory;
class CWorldObject;

namespace BEHAVIOR
{
class CTurretBehavior : public CPaintBehavior
{
public:
    CTurretBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority);

    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CTurretBehavior(*this); }
    virtual void ResetAlignment();
    // Takes the turret over for `team` (0-7): skin, flag, bonuses, burst.
    virtual void OnTeamChanged(CWorldObject* turret, int team);

    void AddAlignment(int team, float amount);
    void SetTeam(int team);
    // Shares from a peer; the team above half, or MaxTeams.
    int SetAlignment(const std::vector<float>& shares);
    const std::vector<float>& GetAlignment() const { return mAlignment.Shares(); }
    bool IsTeamSet() const { return mTeamSet; }
    // The alignment step of one paint hit (what the turret's world update carries).
    float GetHitRate() const { return mHitRate; }
    void SetHitRate(float rate) { mHitRate = rate; }
    float GetBlipSize() const { return mBlipSize; }

    // One paint hit by `team` on the turret (offline or on the host): the
    // alignment moves and the turret may change sides. A team outside 0-7
    // counts for nothing. True when the turret changed sides.
    bool TakePaintHit(CWorldObject* turret, int team);

protected:
    void UpdateAlignment(CWorldObject* turret);
    void ApplyClientMessages(CWorldObject* turret);

    float mBlipSize = 5.0f;
    CTurretAlignment mAlignment;
    float mHitRate = TURRET_HIT_RATE;
    float mSwitchBoost = TURRET_SWITCH_BOOST;
    bool mTeamSet = false;
};

// "FireRateBonusTurret" (kind 0), "NumShotsBonusTurret" (kind 1).
class CBonusTurretBehavior : public CTurretBehavior
{
public:
    CBonusTurretBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int kind);

    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CBonusTurretBehavior(*this); }
    void OnTeamChanged(CWorldObject* turret, int team) override;

    int GetKind() const { return mKind; }
    void SetKind(int kind) { mKind = kind; }
    // A bonus turret that starts in a team counts for it from the start (once),
    // so losing it later takes away what it gave.
    void CountStartingTeam(int team);

private:
    std::int32_t mKind;
    bool mCounted = false;
};

// Each team's bonus-turret counts, reset with the team tables.
extern CTurretBonusTable gTurretBonusCounts;

void ResetTurretBonuses(CTurretBonusTable& table);
void MoveTurretBonus(CTurretBonusTable& table, int fromTeam, int toTeam, int kind);
// The inventory's current weapon set up afresh, with the team's bonuses.
void ApplyTurretBonuses(const CTurretBonusTable& table, CWeaponInventory& inventory, int team);
// Every registered main turret of a team takes its team's bonuses.
void ApplyBonusesToMainTurrets(const CTurretBonusTable& table);

// The team assignment of a level file reached a turret: a main turret whose
// team is not set yet takes it, and a bonus turret starts counting for it.
void OnTurretAssigned(CWorldObject* turret, int team);
// The turret behaviour of an object (main or bonus), or null.
CTurretBehavior* FindTurretBehavior(CWorldObject* object);

// Pushes a blip of the object on the current race level's minimap.
void PushMiniMapBlip(CWorldObject* object, const MATH::SVector3<float>& color, float size);
}
