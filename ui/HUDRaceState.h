#pragma once
// The race state the HUD shows, read from the gameplay classes that own it:
// the local car's driver (current weapon, ammunition, effects), the teams
// and their shares of the painted ground.
class CWorldObject;

namespace BEHAVIOR::HUD
{
struct SDriverState
{
    int weaponType = 0;
    float ammo = 0.0f;
    float maxAmmo = 0.0f;
    int loadedWeapons = 0;
    bool infinitePaint = false;
};

struct SColour
{
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

// The local player's car, or null.
CWorldObject* LocalPlayer();
// Whether a car kept from an earlier frame is still one of the race's
// players (compared by address only, so a car gone since is never read).
bool IsRacePlayer(const CWorldObject* car);
// The state of the car's driver, found as its driver behaviour (or, with
// `byKey`, as its "PlayerBehavior"); false (nothing written) when the car
// has none or its driver has no current weapon.
bool ReadDriverState(CWorldObject* car, bool byKey, SDriverState& out);
int TeamsInPlay();
SColour TeamColour(int team);
// The team's share of the painted ground, 0 to 1.
float TeamShare(int team);
}
