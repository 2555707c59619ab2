#pragma once
// "MainTurret": a turret that also fires. It turns one degree a frame
// towards its target point until it faces it, lobs a turret shot at the
// speed the distance needs, then picks its next target: first a car of its
// own team, then its team's flare, else a random point on the ground. A
// turret of no team neither turns nor fires. Offline or on the host it turns
// and fires and sends its heading (3); a client only applies the heading.
#include "gameplay/TurretBehavior.h"
#include "gameplay/Weapons.h"

#include <cstdint>
#include <memory>

namespace BEHAVIOR
{
class CMainTurretBehavior : public CTurretBehavior
{
public:
    CMainTurretBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority);
    // A fresh turret of the same name: reset alignment, a new gun, no target.
    CMainTurretBehavior(const CMainTurretBehavior& other);

    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CMainTurretBehavior(*this); }
    void ResetAlignment() override;
    void OnTeamChanged(CWorldObject* turret, int team) override;

    CWeaponInventory& GetWeaponInventory() { return *mInventory; }
    // The car it aims at first (its id; 0 for none) and its target point.
    std::uint32_t GetTargetCarID() const { return mTargetCar; }
    const MATH::SVector3<float>& GetTargetPoint() const { return mTargetPoint; }
    void SetTargetPoint(const MATH::SVector3<float>& point) { mTargetPoint = point; }
    bool CouldFire() const { return mCouldFire; }

private:
    void ApplyHeadings(CWorldObject* turret);
    // The frames of a turret that turns and fires; false when it waits.
    bool FindFirstTarget(CWorldObject* turret);
    void Turn(CWorldObject* turret, const MATH::SMatrix16& orientation);
    void Fire(CWorldObject* turret, const MATH::SMatrix16& orientation);
    void ChooseNextTarget(CWorldObject* turret, const MATH::SMatrix16& orientation);

    std::uint32_t mTargetCar = 0;
    std::unique_ptr<CWeaponInventory> mInventory;
    bool mCouldFire = false;
    MATH::SVector3<float> mTargetPoint;
};
}
