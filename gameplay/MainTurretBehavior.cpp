/*
 * Aims a team's turret and lobs shots, one step per frame. The "Aligned" flag picks the step: at 0
 * the turret turns toward mTargetPoint, at 1 it fires. An accepted shot, or a target with no
 * launch speed, leads to ChooseNextTarget, which sets a new point and puts the flag back to 0. The
 * first point comes from a car of the turret's team, later ones from the team's flare or a random
 * ground point. The host sends its headings and clients copy them, though a client's inventory
 * still updates.
 */
#include "gameplay/MainTurretBehavior.h"

#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/WorldObject.h"
#include "core/math/Random.h"
#include "gameplay/RaceState.h"
#include "gameplay/Teams.h"
#include "physics/RigidBody.h"
#include "render/HeightMap.h"

#include <cmath>
#include <string>

namespace BEHAVIOR
{
namespace
{
constexpr float TWO_PI = 6.2831853f;
constexpr float LOB_SLOPE = 0.71f;

using RACE::BodyOf;

// Outside the host role this does nothing, so Turn can call it without asking for the role.
void SendHeading(CWorldObject* turret, float heading)
{
    if (CORE::IsHost())
    {
        CORE::SGameMessage message(CORE::MSG_TURRET_HEADING);
        message.Add(ID::GetIDFromName(turret->mName));
        message.Add(heading);
        CORE::SendGameMessage(message);
    }
}

// The ground under a point given relative to the ground map's origin; 0
// without a ground map.
float GroundHeightAt(float x, float z)
{
    const GRAPHICS::COHeightMap* ground = MANAGER::GroundMap<GRAPHICS::COHeightMap>();
    return ground ? ground->GetHeight(ground->WorldToGrid(MATH::SVector2<float>(x, z))) : 0.0f;
}

MATH::SVector3<float> GroundOrigin()
{
    const GRAPHICS::COHeightMap* ground = MANAGER::GroundMap<GRAPHICS::COHeightMap>();
    const auto* holder = ground ? dynamic_cast<const CGameObject*>(ground->mParent) : nullptr;
    return holder ? holder->mPosition : MATH::SVector3<float>();
}

// The team's flare in the game world, or null.
CBaseObject* TeamFlare(int team)
{
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    return level && level->mGameWorld ? level->mGameWorld->FindChild("Flare" + std::to_string(team)) : nullptr;
}

// A direction with no horizontal length comes back unscaled, which avoids dividing by zero when
// the target is straight above or below.
MATH::SVector3<float> FlatDirection(const MATH::SVector3<float>& d)
{
    MATH::SVector3<float> u(d.x, 0.0f, d.z);
    const float length = u.Length();
    return length > 0.0f ? u * (1.0f / length) : u;
}
}

CMainTurretBehavior::CMainTurretBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
    : CTurretBehavior(name, stateFunc, priority), mInventory(std::make_unique<CWeaponInventory>(WEAPON_TURRET_GUN))
{
}

// A copy gets a new inventory of its own and no target, so it shares neither gun nor aim with the
// original.
CMainTurretBehavior::CMainTurretBehavior(const CMainTurretBehavior& other)
    : CTurretBehavior(other), mInventory(std::make_unique<CWeaponInventory>(WEAPON_TURRET_GUN))
{
    ResetAlignment();
}

void CMainTurretBehavior::ResetAlignment()
{
    CTurretBehavior::ResetAlignment();
    mTargetCar = 0;
    mCouldFire = false;
}

void CMainTurretBehavior::OnTeamChanged(CWorldObject* turret, int team)
{
    if (!turret || !IsTeamIndex(team))
        return;
    CTurretBehavior::OnTeamChanged(turret, team);
    // A new team: look for a car of it again, and reload from the start.
    mTargetCar = 0;
    if (SWeapon* gun = mInventory->GetCurrentWeapon())
        gun->SetReloadTimer(0.0f);
}

void CMainTurretBehavior::Execute(CBaseObject* owner)
{
    CTurretBehavior::Execute(owner);
    auto* turret = dynamic_cast<CWorldObject*>(owner);
    if (!turret)
        return;
    mInventory->Update(this, turret);
    if (CORE::IsClient())
    {
        ApplyHeadings(turret);
        return;
    }
    PHYSICS::CRigidBody* body = BodyOf(turret);
    if (!body || !IsTeamIndex(TeamOf(turret)))
        return;
    // Tested for exactly 0 and 1, the values ChooseNextTarget and Turn store; another value leaves
    // the turret idle. It is read once per frame, so a turret that lines up now fires in the next
    // frame at the earliest.
    const float aligned = turret->mFlags["Aligned"];
    if (aligned == 0.0f)
    {
        // A car is sought only until one is found: mTargetCar then stays set while mTargetPoint
        // moves on to flares and ground points, until a reset or a team change clears it.
        if (mTargetCar == 0 && !FindFirstTarget(turret))
            return;
        Turn(turret, body->mOrientation);
    }
    else if (aligned == 1.0f)
        Fire(turret, body->mOrientation);
}

void CMainTurretBehavior::ApplyHeadings(CWorldObject* turret)
{
    const std::uint32_t id = ID::GetIDFromName(turret->mName);
    CORE::SGameMessage message;
    while (CORE::ReceiveGameMessage(id, CORE::MSG_TURRET_HEADING, message))
    {
        const float heading = static_cast<float>(message.Value(1));
        // The test follows the narrowing to float, so it judges the value that is really used. Of
        // several messages, the last finite one stands.
        if (PHYSICS::CRigidBody* body = BodyOf(turret); body && std::isfinite(heading))
            body->mOrientation = OrientationFromHeading(heading);
    }
}

bool CMainTurretBehavior::FindFirstTarget(CWorldObject* turret)
{
    const int team = TeamOf(turret);
    if (team >= GetTeamCount())
        return false;
    ID::CIDManager& ids = ID::CIDManager::Instance();
    for (int i = 0; i < ids.GetPlayerCount(); ++i)
    {
        CWorldObject* car = ids.GetPlayerByIndex(i);
        const std::uint32_t id = car ? ID::GetIDFromName(car->mName) : 0;
        // Id 0 is skipped because 0 in mTargetCar means no car yet. The point stored is the car's
        // position at this moment and does not follow the car.
        if (id != 0 && TeamOf(car) == team)
        {
            mTargetCar = id;
            mTargetPoint = car->mPosition;
            turret->mFlags["AlignmentDirection"] = 1.0f;
            return true;
        }
    }
    return false;
}

void CMainTurretBehavior::Turn(CWorldObject* turret, const MATH::SMatrix16& orientation)
{
    // Execute passes a reference to the body's own matrix, so the heading has to be read before
    // that matrix is rewritten below.
    const float heading = HeadingOf(ForwardOf(orientation));
    const STurnStep step = TurnStep(heading, mTargetPoint - turret->mPosition, turret->mFlags["AlignmentDirection"]);
    if (step.aligned)
    {
        turret->mFlags["Aligned"] = 1.0f;
        SendHeading(turret, heading);
        return;
    }
    if (PHYSICS::CRigidBody* body = BodyOf(turret))
        body->mOrientation = OrientationFromHeading(step.heading);
    SendHeading(turret, step.heading);
}

void CMainTurretBehavior::Fire(CWorldObject* turret, const MATH::SMatrix16& orientation)
{
    const MATH::SVector3<float> d = mTargetPoint - turret->mPosition;
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    const std::optional<float> speed = TurretLaunchSpeed(d.y, horizontal);
    // A target level with or below the turret's own foot has no lob: pass
    // over it to the next one instead of throwing at an undefined speed.
    if (!speed)
    {
        mCouldFire = false;
        ChooseNextTarget(turret, orientation);
        return;
    }
    // A refused request leaves "Aligned" at 1 and the target unchanged, so the same shot is tried
    // again next frame.
    mCouldFire = mInventory->RequestFire(*speed);
    if (mCouldFire)
        ChooseNextTarget(turret, orientation);
}

void CMainTurretBehavior::ChooseNextTarget(CWorldObject* turret, const MATH::SMatrix16& orientation)
{
    // Taken before mTargetPoint changes: the turning direction below is judged from the aim at the
    // old target, not at the new one.
    const MATH::SVector3<float> u = FlatDirection(mTargetPoint - turret->mPosition);
    if (auto* flare = dynamic_cast<CGameObject*>(TeamFlare(TeamOf(turret))))
        mTargetPoint = flare->mPosition;
    else
    {
        // Drawn in this order: the angle, then the distance.
        const float angle = MATH::RandomSigned();
        const float distance = MATH::RandomSigned();
        mTargetPoint = RandomGroundPoint(turret->mPosition, GroundOrigin(), angle, distance, GroundHeightAt);
    }
    const float heading = HeadingOf(ForwardOf(orientation));
    const MATH::SVector3<float> aim(LOB_SLOPE * u.x, LOB_SLOPE, LOB_SLOPE * u.z);
    float aimHeading = MATH::Angle(aim, MATH::SVector3<float>(0.0f, 0.0f, 1.0f));
    // The angle carries no side, so a target at negative x is mirrored round the circle: 1.0
    // becomes 6.2831853 - 1.0, about 5.283.
    if (u.x < 0.0f)
        aimHeading = TWO_PI - aimHeading;
    turret->mFlags["AlignmentDirection"] = TurnDirection(aimHeading, heading);
    turret->mFlags["Aligned"] = 0.0f;
}
}
