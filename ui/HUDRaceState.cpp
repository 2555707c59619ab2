/*
 * Reads the race for the HUD from the ID manager, the car's driver and the team functions. Each
 * call asks them afresh and nothing is kept here, so the read-outs can poll it per frame without
 * gameplay classes of their own.
 */
#include "ui/HUDRaceState.h"

#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/Effects.h"
#include "gameplay/Teams.h"
#include "gameplay/Weapons.h"

namespace BEHAVIOR::HUD
{
namespace
{
// The effect that the infinite-paint power-up gives.
constexpr int INFINITE_PAINT_EFFECT = 10;
}

CWorldObject* LocalPlayer()
{
    return ID::CIDManager::Instance().GetLocalPlayer();
}

bool IsRacePlayer(const CWorldObject* car)
{
    const ID::CIDManager& ids = ID::CIDManager::Instance();
    if (!car)
        return false;
    // The local player is tested apart from the indexed list, so it counts even if the list does
    // not hold it.
    if (car == ids.GetLocalPlayer())
        return true;
    for (int i = 0; i < ids.GetPlayerCount(); ++i)
        if (ids.GetPlayerByIndex(i) == car)
            return true;
    return false;
}

bool ReadDriverState(CWorldObject* car, bool byKey, SDriverState& out)
{
    if (!car)
        return false;
    CDriverBehavior* driver =
        byKey ? dynamic_cast<CDriverBehavior*>(car->GetBehavior("PlayerBehavior")) : FindDriverBehavior(car);
    CWeaponInventory* weapons = driver ? driver->GetWeaponInventory() : nullptr;
    const SWeapon* weapon = weapons ? weapons->GetCurrentWeapon() : nullptr;
    // All lookups end in this one test, before out is touched. Past it the driver cannot be null,
    // since the weapon was reached through it.
    if (!weapon)
        return false;
    out.weaponType = weapon->GetType();
    out.ammo = weapon->GetAmmo();
    out.maxAmmo = weapon->GetMaxAmmo();
    out.loadedWeapons = weapons->CountLoadedWeapons();
    const CEffectList* effects = driver->GetEffectList();
    out.infinitePaint = effects && effects->HasEffect(INFINITE_PAINT_EFFECT);
    return true;
}

int TeamsInPlay()
{
    return GetTeamCount();
}

SColour TeamColour(int team)
{
    const TColor c = GetTeamColor(team);
    return {c.x, c.y, c.z};
}

float TeamShare(int team)
{
    return gTeamCoverage.GetPercent(team);
}
}
