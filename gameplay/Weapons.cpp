/*
 * Carries a weapon from its fixed table row to thrown projectiles. Update turns the collected
 * requests into weapon changes and shots, and each shot runs through SWeapon::Fire to the fire
 * function of the row, which spawns projectiles from the owner's body axes and velocity. Where the
 * race rules run, this decides what is fired, and a host also reports ammunition and weapon
 * changes. Elsewhere the same inventory follows the host's messages and spends ammunition itself
 * between them. Both sides end the frame in UpdateReloads, so regain and reload run after the
 * frame's shots.
 */
#include "gameplay/Weapons.h"

#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "core/math/Random.h"
#include "gameplay/RaceState.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/Teams.h"
#include "platform/base/Random.h"
#include "sound/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
using TVector = MATH::SVector3<float>;

// One weapon's fixed values, which Setup copies into an SWeapon. The fire functions name their own
// projectile kind, while FireRemoteShot takes projectileKind from here, so the two must agree for
// host and client to spawn the same thing.
struct SWeaponRow
{
    int type;
    TWeaponFireFN fire;
    float cost, regain, ammo, reloadTime;
    int shots, projectileKind;
};

// Cost and ammunition together give the number of shots: the shotgun has 250 / 5 = 50 blasts of 10
// pellets, the flare a single shot. The turret gun costs 0, so firing never empties it.
const SWeaponRow kWeaponTable[] = {
    {WEAPON_STANDARD, &WEAPONS::StandardShot, 1.0f, 1.0f, 25.0f, 0.2f, 0, BEHAVIOR::PROJECTILE_PAINT},
    {WEAPON_SHOTGUN, &WEAPONS::Shotgun, 5.0f, 0.0f, 250.0f, 0.8f, 10, BEHAVIOR::PROJECTILE_PAINT},
    {WEAPON_TURRET_GUN, &WEAPONS::TurretGun, 0.0f, 1.0f, 1.0f, 2.0f, 1, BEHAVIOR::PROJECTILE_TURRET_SHOT},
    {WEAPON_RAIN, &WEAPONS::Rain, 1.0f, 0.0f, 200.0f, 0.04f, 0, BEHAVIOR::PROJECTILE_PAINT},
    {WEAPON_FLARE, &WEAPONS::Flare, 1.0f, 0.0f, 1.0f, 0.5f, 0, BEHAVIOR::PROJECTILE_FLARE},
};

// The type numbers have gaps (0, then 5 to 8), so a type is searched for and cannot serve as an
// index into the table.
const SWeaponRow* FindRow(int type)
{
    for (const SWeaponRow& row : kWeaponTable)
        if (row.type == type)
            return &row;
    return nullptr;
}

using BEHAVIOR::RACE::IdOf;

void PlayAt(const char* sound, CWorldObject* owner)
{
    if (SOUND::CSoundEngine::Instance)
        SOUND::CSoundEngine::Instance->PlaySFX(sound, owner);
}

// The columns of the owner's body orientation: sideways, up, forward.
struct SAxes
{
    TVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// An owner without a physics body, or whose orientation cannot be read, keeps the world axes, so
// its shots go along +z.
SAxes AxesOf(CWorldObject* owner)
{
    SAxes a;
    MATH::SMatrix16 r;
    if (owner->mPhysicsObject && CORE::GetBodyOrientation(owner->mPhysicsObject, r))
    {
        a.x = TVector(r.m[0], r.m[1], r.m[2]);
        a.y = TVector(r.m[4], r.m[5], r.m[6]);
        a.z = TVector(r.m[8], r.m[9], r.m[10]);
    }
    return a;
}

// A random step of 0.01 below modulo / 100: for a non-negative draw, 50 gives 0 to 0.49.
float Draw01(int modulo)
{
    return static_cast<float>(PLATFORM::Rand() % modulo) * 0.01f;
}

// The projectile takes the owner's colour at the moment of the shot. The result can be null, so
// callers test it before use.
CWorldObject* Spawn(CWorldObject* owner, const TVector& position, const TVector& velocity, int kind)
{
    return BEHAVIOR::SpawnProjectile(owner, position, velocity, BEHAVIOR::GetObjectColor(owner), kind);
}

// The standard shot's aim: forward and a little up, plus the owner's motion.
TVector AimedVelocity(CWorldObject* owner, float strength)
{
    const SAxes a = AxesOf(owner);
    return (a.y * 0.25f + a.z) * (200.0f * strength) + owner->mVelocity;
}

// A message value as a float, when it is a finite one.
bool FiniteFloat(double value, float& out)
{
    // The range test comes before the cast because a finite double such as 1e39 does not fit a
    // float, and converting it would be undefined.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(value);
    return true;
}

// Reads three consecutive values from index first. It stops at the first bad one, so out may be
// partly written when this returns false.
bool ReadVector(const CORE::SGameMessage& message, int first, TVector& out)
{
    return FiniteFloat(message.Value(first), out.x) && FiniteFloat(message.Value(first + 1), out.y) &&
           FiniteFloat(message.Value(first + 2), out.z);
}
}

// Value 1 is the shot's id, 3 to 5 the position and 6 to 8 the velocity. On false the caller must
// discard out, whose id and leading components may already be set.
bool ReadRemoteShot(const CORE::SGameMessage& message, SRemoteShot& out)
{
    out.id = message.Id(1);
    return ReadVector(message, 3, out.position) && ReadVector(message, 6, out.velocity);
}

bool SWeapon::IsKnownType(int type)
{
    return FindRow(type) != nullptr;
}

// Ammunition is filled to the maximum, and a reload time or shot count changed through the setters
// is overwritten. The reload timer is left alone: a new record starts at 0 and must reload before
// its first shot, while a refilled weapon keeps its progress.
bool SWeapon::Setup(int newType)
{
    const SWeaponRow* row = FindRow(newType);
    if (!row)
        return false;
    fire = row->fire;
    type = row->type;
    cost = row->cost;
    regain = row->regain;
    ammo = maxAmmo = row->ammo;
    reloadTime = row->reloadTime;
    shots = row->shots;
    projectileKind = row->projectileKind;
    return true;
}

bool SWeapon::CanFire(bool consumeAmmo) const
{
    return reloadTimer >= reloadTime && (!consumeAmmo || ammo > 0.0f);
}

void SWeapon::ConsumeShot()
{
    ammo = std::max(ammo - cost, 0.0f);
}

// A weapon that regains is never exhausted, since waiting refills it. An empty shotgun is, because
// its regain is 0.
bool SWeapon::Exhausted(bool consumeAmmo) const
{
    return consumeAmmo && ammo <= 0.0f && regain <= 0.0f;
}

bool SWeapon::Fire(CWorldObject* owner, bool consumeAmmo, float strength)
{
    fired = false;
    if (reloadTimer >= reloadTime)
    {
        // The timer restarts even when there is no ammunition, so pulling the trigger on an empty
        // weapon costs a full reload.
        reloadTimer = 0.0f;
        if (!consumeAmmo || ammo > 0.0f)
        {
            if (fire)
            {
                fire(owner, strength, shots);
                fired = true;
            }
            if (consumeAmmo && fired)
                ConsumeShot();
        }
    }
    // Checked on every call, also while reloading, so an empty weapon without regain asks for the
    // switch at once.
    return Exhausted(consumeAmmo);
}

// An unknown type leaves the list empty; GetCurrentWeapon then returns null and firing does
// nothing.
CWeaponInventory::CWeaponInventory(int type)
{
    GiveWeapon(type);
    mCurrent = 0;
}

bool CWeaponInventory::GiveWeapon(int type)
{
    // A refill does not change which weapon is current.
    if (SWeapon* w = FindWeapon(type))
        return w->Setup(type);
    SWeapon w;
    if (!w.Setup(type))
        return false;
    // Growing the vector can move the records, so pointers from GetCurrentWeapon or FindWeapon
    // must not be kept across this call.
    mWeapons.push_back(w);
    mCurrent = mWeapons.size() - 1;
    return true;
}

SWeapon* CWeaponInventory::GetCurrentWeapon()
{
    return mCurrent < mWeapons.size() ? &mWeapons[mCurrent] : nullptr;
}

const SWeapon* CWeaponInventory::GetCurrentWeapon() const
{
    return mCurrent < mWeapons.size() ? &mWeapons[mCurrent] : nullptr;
}

SWeapon* CWeaponInventory::FindWeapon(int type)
{
    for (SWeapon& w : mWeapons)
        if (w.type == type)
            return &w;
    return nullptr;
}

void CWeaponInventory::SelectWeapon(int type)
{
    for (std::size_t i = 0; i < mWeapons.size(); ++i)
        if (mWeapons[i].type == type)
        {
            mCurrent = i;
            return;
        }
}

int CWeaponInventory::CountLoadedWeapons() const
{
    return static_cast<int>(
        std::count_if(mWeapons.begin(), mWeapons.end(), [](const SWeapon& w) { return w.ammo > 0.0f; }));
}

// Only notes the wish; the shot leaves in Update, with the strength of the frame's last call. The
// result tells whether the weapon current now is loaded, before any pending switch.
bool CWeaponInventory::RequestFire(float strength)
{
    mRequests |= REQUEST_FIRE;
    mFireStrength = strength;
    const SWeapon* w = GetCurrentWeapon();
    return w && w->reloadTimer >= w->reloadTime && w->ammo > 0.0f;
}

// Steps forward with wrap-around past weapons that are empty and cannot regain. If no other weapon
// is usable the search comes back to where it started, which also ends the loop.
void CWeaponInventory::NextWeapon()
{
    const std::size_t n = mWeapons.size();
    if (n == 0)
        return;
    const std::size_t start = mCurrent % n;
    std::size_t i = start;
    do
        i = (i + 1) % n;
    while (i != start && mWeapons[i].ammo == 0.0f && mWeapons[i].regain == 0.0f);
    mCurrent = i;
}

void CWeaponInventory::PreviousWeapon()
{
    const std::size_t n = mWeapons.size();
    if (n == 0)
        return;
    const std::size_t start = mCurrent % n;
    std::size_t i = start;
    // Adding n first keeps the unsigned index from wrapping below zero: with three weapons, index
    // 0 goes to (0 + 3 - 1) % 3 = 2.
    do
        i = (i + n - 1) % n;
    while (i != start && mWeapons[i].ammo == 0.0f && mWeapons[i].regain == 0.0f);
    mCurrent = i;
}

void CWeaponInventory::SendAmmunition(CWorldObject* owner, bool fired)
{
    const SWeapon* w = GetCurrentWeapon();
    if (!w || !owner || !CORE::IsHost())
        return;
    // Only news goes out: a held trigger that fires nothing (reloading, or
    // empty) repeats what the clients already know.
    if (!fired && mAmmoSent && mSentType == w->type && mSentAmmo == w->ammo)
        return;
    CORE::SGameMessage m(CORE::MSG_AMMUNITION);
    // The order is fixed by TakeClientMessages, which reads the type at index 1 and the ammunition
    // at index 2.
    m.Add(IdOf(owner));
    m.Add(w->type);
    m.Add(w->ammo);
    CORE::SendGameMessage(m);
    mAmmoSent = true;
    mSentType = w->type;
    mSentAmmo = w->ammo;
}

void CWeaponInventory::SendCurrentWeapon(CWorldObject* owner)
{
    const SWeapon* w = GetCurrentWeapon();
    if (!w || !owner)
        return;
    CORE::SGameMessage m(CORE::MSG_CURRENT_WEAPON);
    m.Add(IdOf(owner));
    m.Add(w->type);
    m.Add(w->ammo);
    CORE::SendGameMessage(m);
}

bool CWeaponInventory::FireCurrentWeapon(CWorldObject* owner, float strength)
{
    SWeapon* w = GetCurrentWeapon();
    if (!w)
        return false;
    const bool switchAway = w->Fire(owner, mConsumeAmmo, strength);
    const bool fired = w->fired;
    // Sent before the switch below, because SendAmmunition reports the current weapon. After
    // NextWeapon the clients would get the new weapon's count and miss that the old one ran empty.
    SendAmmunition(owner, fired);
    if (switchAway)
        NextWeapon();
    return fired;
}

void CWeaponInventory::Update(BEHAVIOR::CBehavior*, CWorldObject* owner)
{
    if (CORE::RunsRaceRules())
    {
        const SWeapon* before = GetCurrentWeapon();
        const int oldType = before ? before->type : -1;
        // Switches come before the shot, so a switch and a fire request in the same frame fire the
        // newly chosen weapon.
        if (mRequests & REQUEST_NEXT)
            NextWeapon();
        if (mRequests & REQUEST_PREVIOUS)
            PreviousWeapon();
        if (mRequests & REQUEST_FIRE)
            FireCurrentWeapon(owner, mFireStrength);
        const SWeapon* after = GetCurrentWeapon();
        // Comparing types around all requests also catches the automatic switch after the last
        // shot, and sends one message however many switches happened.
        if (CORE::IsHost() && after && after->type != oldType)
            SendCurrentWeapon(owner);
    }
    else
        TakeClientMessages(owner);
    // Cleared on clients too, so a request made there has no effect and does not pile up.
    mRequests = 0;
    UpdateReloads();
}

void CWeaponInventory::TakeClientMessages(CWorldObject* owner)
{
    const std::uint32_t id = IdOf(owner);
    if (!owner || id == 0)
        return;
    CORE::SGameMessage m;
    // Shots are taken first because each one spends ammunition locally; the host's counts read
    // afterwards then replace that estimate, and the current-weapon message settles the choice
    // last.
    while (CORE::ReceiveGameMessage(id, CORE::MSG_PROJECTILE, m))
    {
        SRemoteShot shot;
        if (ReadRemoteShot(m, shot))
            FireRemoteShot(owner, shot);
    }
    while (CORE::ReceiveGameMessage(id, CORE::MSG_AMMUNITION, m))
    {
        const float ammo = m.Float(2);
        SWeapon* w = GetCurrentWeapon();
        if (!w || w->type != m.Int(1))
            w = FindWeapon(m.Int(1));
        if (w && std::isfinite(ammo))
            w->ammo = std::clamp(ammo, 0.0f, w->maxAmmo);
    }
    while (CORE::ReceiveGameMessage(id, CORE::MSG_CURRENT_WEAPON, m))
    {
        const int type = m.Int(1);
        const float ammo = m.Float(2);
        if (!SWeapon::IsKnownType(type) || !std::isfinite(ammo))
            continue;
        // Adds the weapon if the client lacks it, but also refills it, so the host's count has to
        // be written after this.
        GiveWeapon(type);
        SelectWeapon(type);
        if (SWeapon* w = GetCurrentWeapon())
            w->ammo = std::clamp(ammo, 0.0f, w->maxAmmo);
    }
}

void CWeaponInventory::FireRemoteShot(CWorldObject* owner, const SRemoteShot& reported)
{
    SWeapon* w = GetCurrentWeapon();
    if (!w || !owner)
        return;
    if (CWorldObject* shot = Spawn(owner, reported.position, reported.velocity, w->projectileKind))
    {
        // The id goes into the name too: the host's bursts and removals
        // find the shot by it.
        if (!ID::CIDManager::Instance().RegisterIDAndName(shot, reported.id, ID::ID_OTHER))
        {
            CBaseObject::sDebugOut << "WEAPONS: shot id " << reported.id << " refused; shot dropped." << std::endl;
            // A shot without the host's id could not be matched to later messages, so it is marked
            // dead instead of flying on.
            shot->mState |= OBJECT_STATE_DEAD;
        }
    }
    // Repeats what Fire does on the host, even if the spawn failed, so that reload, ammunition and
    // the switch away from an empty weapon keep in step.
    w->reloadTimer = 0.0f;
    w->ConsumeShot();
    if (w->ammo <= 0.0f && w->regain <= 0.0f)
        NextWeapon();
}

// Every reloaded weapon regains, carried or current, but only the current one's timer advances: a
// weapon put away in mid-reload stays there until it is chosen again. Regain precedes the timer,
// so a weapon that finishes reloading now regains from the next frame, and firing then restarts
// the timer first.
void CWeaponInventory::UpdateReloads()
{
    const float dt = BEHAVIOR::RACE::FrameTime();
    for (SWeapon& w : mWeapons)
        if (w.reloadTimer >= w.reloadTime && w.ammo < w.maxAmmo)
            w.ammo = std::min(w.ammo + w.regain, w.maxAmmo);
    if (SWeapon* w = GetCurrentWeapon(); w && w->reloadTimer < w->reloadTime)
        w->reloadTimer += dt;
}

namespace WEAPONS
{
void StandardShot(CWorldObject* owner, float strength, int)
{
    if (!owner)
        return;
    Spawn(owner, owner->mPosition + TVector(0, 5, 0), AimedVelocity(owner, strength), BEHAVIOR::PROJECTILE_PAINT);
    PlayAt("shot", owner);
}

// Each pellet draws its own direction: about -0.25 to 0.24 sideways, 0.1 to 0.39 up and 0.9 to
// 0.99 forward. Fire takes the cost once for the whole blast.
void Shotgun(CWorldObject* owner, float strength, int shots)
{
    if (!owner)
        return;
    const SAxes ax = AxesOf(owner);
    for (int i = 0; i < shots; ++i)
    {
        const float a = Draw01(50) - 0.25f;
        const float b = Draw01(30) + 0.1f;
        const float c = Draw01(10) + 0.9f;
        const TVector v = (ax.x * a + ax.y * b + ax.z * c) * (200.0f * strength) + owner->mVelocity;
        Spawn(owner, owner->mPosition + TVector(0, 5, 0), v, BEHAVIOR::PROJECTILE_PAINT);
    }
    PlayAt("shotgun", owner);
}

// Equal parts up and forward give the 45-degree lob, since 0.71 is about 1 / sqrt(2). Here
// strength is the speed itself, not a factor on 200, and the owner's motion is not added. The
// random factor makes shots up to a tenth slower, with a slight sideways spread.
void TurretGun(CWorldObject* owner, float strength, int shots)
{
    if (!owner)
        return;
    const SAxes ax = AxesOf(owner);
    for (int i = 0; i < shots; ++i)
    {
        const float s = (MATH::RandomUnit() - 0.5f) * 0.1f;
        const float k = (MATH::RandomUnit() * 0.1f + 0.9f) * 0.71f;
        const TVector v = (ax.z * k + ax.y * k + ax.x * s) * strength;
        Spawn(owner, owner->mPosition + TVector(0, 25, 0), v, BEHAVIOR::PROJECTILE_TURRET_SHOT);
        PlayAt("boing", owner);
    }
}

void Rain(CWorldObject* owner, float, int)
{
    if (!owner)
        return;
    const float angle = static_cast<float>(PLATFORM::Rand() % 3600) * 0.015915494f;
    // Whole distances from 0 to 74, each equally likely, so drops fall more densely near the owner
    // than at the rim.
    const float r = static_cast<float>(PLATFORM::Rand() % 75);
    const TVector p = owner->mPosition + TVector(std::cos(angle) * r, 30.0f, std::sin(angle) * r);
    const TVector& v = owner->mVelocity;
    Spawn(owner, p, TVector(v.x, v.y - 10.0f, v.z), BEHAVIOR::PROJECTILE_PAINT);
}

void Flare(CWorldObject* owner, float strength, int)
{
    if (!owner)
        return;
    CWorldObject* flare = Spawn(owner, owner->mPosition + TVector(0, 5, 0), AimedVelocity(owner, strength),
                                BEHAVIOR::PROJECTILE_FLARE);
    if (flare)
    {
        // Large enough for the five letters, any 32-bit number with its sign and the terminator,
        // 17 characters in all.
        char name[20];
        std::snprintf(name, sizeof name, "Flare%d", BEHAVIOR::TeamOf(flare));
        flare->mName = name;
    }
    PlayAt("shot", owner);
}
}
