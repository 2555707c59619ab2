#pragma once
// The paint nozzles of a car (and of the main turret): weapon records with
// ammunition that may regain every frame, a reload time and the projectile
// kind they throw. Fire, next and previous requests collect during a frame
// and are carried out by the next Update (offline or on the host); on a
// host the inventory tells the clients its ammunition (19) and current
// weapon (20), and a client copies those and spawns the shots the host
// reports (4). Regain is per frame, not per second.
#include "core/math/Vector.h"

#include <cstdint>
#include <vector>

class CWorldObject;

namespace CORE
{
struct SGameMessage;
}

namespace BEHAVIOR
{
class CBehavior;
}

using TWeaponFireFN = void (*)(CWorldObject* owner, float strength, int shots);

// A shot that the host reports (message 4): its id and where and how fast
// it starts. Whoever spawns a reported shot reads it with ReadRemoteShot,
// which refuses a position or velocity that is not a finite vector.
struct SRemoteShot
{
    std::uint32_t id = 0;
    MATH::SVector3<float> position;
    MATH::SVector3<float> velocity;
};
bool ReadRemoteShot(const CORE::SGameMessage& message, SRemoteShot& out);

enum TWeaponType : int
{
    WEAPON_STANDARD = 0,
    WEAPON_SHOTGUN = 5,
    WEAPON_TURRET_GUN = 6,
    WEAPON_RAIN = 7,
    WEAPON_FLARE = 8,
};

struct SWeapon
{
    // The table's values for the type; false (record unchanged) for a type
    // that has no row.
    bool Setup(int type);
    static bool IsKnownType(int type);

    // Returns whether the inventory should move away from this weapon.
    bool Fire(CWorldObject* owner, bool consumeAmmo, float strength);
    // Reloaded and with ammunition (or not consuming it).
    bool CanFire(bool consumeAmmo) const;
    // Takes one shot's cost (never below 0).
    void ConsumeShot();
    bool Exhausted(bool consumeAmmo) const;

    int GetType() const { return type; }
    float GetAmmo() const { return ammo; }
    void SetAmmo(float a) { ammo = a; }
    float GetMaxAmmo() const { return maxAmmo; }
    float GetReloadTimer() const { return reloadTimer; }
    void SetReloadTimer(float t) { reloadTimer = t; }
    float GetReloadTime() const { return reloadTime; }
    void SetReloadTime(float t) { reloadTime = t; }
    int GetShots() const { return shots; }
    void SetShots(int n) { shots = n; }

    TWeaponFireFN fire = nullptr;
    std::int32_t type = 0;
    float cost = 0.0f;
    float regain = 0.0f;
    float ammo = 0.0f;
    float maxAmmo = 0.0f;
    float reloadTime = 0.2f;
    std::int32_t shots = 0;
    float reloadTimer = 0.0f;
    std::int32_t projectileKind = 0;
    bool fired = false;
};

class CWeaponInventory
{
public:
    enum : std::uint32_t
    {
        REQUEST_FIRE = 1,
        REQUEST_NEXT = 2,
        REQUEST_PREVIOUS = 4,
    };

    explicit CWeaponInventory(int type);
    // A deep copy: its own records, the same current index, requests,
    // strength and consume flag.
    CWeaponInventory(const CWeaponInventory& other) = default;
    CWeaponInventory& operator=(const CWeaponInventory& other) = default;

    // Refills a weapon of that type, or appends one and makes it current.
    // An unknown type is ignored (false).
    bool GiveWeapon(int type);
    SWeapon* GetCurrentWeapon();
    const SWeapon* GetCurrentWeapon() const;
    std::size_t GetCurrentIndex() const { return mCurrent; }
    const std::vector<SWeapon>& Weapons() const { return mWeapons; }
    // The first weapon of that type, or null.
    SWeapon* FindWeapon(int type);
    void SelectWeapon(int type);
    int CountLoadedWeapons() const;

    bool RequestFire(float strength);
    void RequestNextWeapon() { mRequests |= REQUEST_NEXT; }
    void RequestPreviousWeapon() { mRequests |= REQUEST_PREVIOUS; }
    std::uint32_t Requests() const { return mRequests; }
    void SetConsumeAmmo(bool consume) { mConsumeAmmo = consume; }
    bool ConsumesAmmo() const { return mConsumeAmmo; }

    // Once a frame, from the Execute of the behaviour that owns the
    // inventory (a driver or the main turret).
    void Update(BEHAVIOR::CBehavior* driver, CWorldObject* owner);
    bool FireCurrentWeapon(CWorldObject* owner, float strength);
    void NextWeapon();
    void PreviousWeapon();
    void UpdateReloads();
    // A shot of this inventory's owner reported by the host.
    void FireRemoteShot(CWorldObject* owner, const SRemoteShot& shot);

private:
    void TakeClientMessages(CWorldObject* owner);
    void SendAmmunition(CWorldObject* owner, bool fired);
    void SendCurrentWeapon(CWorldObject* owner);

    std::vector<SWeapon> mWeapons;
    std::size_t mCurrent = 0;
    std::uint32_t mRequests = 0;
    bool mConsumeAmmo = true;
    float mFireStrength = 0.0f;
    // What the host last told the clients in message 19 (type, ammunition).
    bool mAmmoSent = false;
    std::int32_t mSentType = -1;
    float mSentAmmo = 0.0f;
};

// The fire functions of the table.
namespace WEAPONS
{
void StandardShot(CWorldObject* owner, float strength, int shots);
void Shotgun(CWorldObject* owner, float strength, int shots);
void TurretGun(CWorldObject* owner, float strength, int shots);
void Rain(CWorldObject* owner, float strength, int shots);
void Flare(CWorldObject* owner, float strength, int shots);
}
