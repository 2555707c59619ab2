/*
 * Runs a turret's frame: draws its minimap blip, turns paint contacts into alignment shares and
 * carries out a change of team. Offline or on the host, UpdateAlignment feeds the contacts to
 * TakePaintHit, which calls the virtual OnTeamChanged once the shares favour another team; a
 * client reaches the same OnTeamChanged from received messages instead. Bonus turrets and main
 * turrets meet in gTurretBonusCounts: the former move counts between teams, the latter have their
 * weapon recomputed from it. The "Team" flag holds the old team until OnTeamChanged overwrites it,
 * so whatever needs the old team must read it before that.
 */
#include "gameplay/TurretBehavior.h"

#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/WorldObject.h"
#include "gameplay/MainTurretBehavior.h"
#include "gameplay/RaceState.h"
#include "gameplay/Teams.h"
#include "gameplay/Weapons.h"
#include "physics/RigidBody.h"
#include "platform/base/Random.h"
#include "render/MiniMap.h"
#include "render/ModelObject.h"
#include "render/ParticleSystem.h"

#include <cstdlib>

namespace BEHAVIOR
{
CTurretBonusTable gTurretBonusCounts;

namespace
{
constexpr float BLIP_SIZE = 5.0f;
constexpr float SWITCH_BLIP_SIZE = 100.0f;
// From 100 down to 5 at this rate takes 95 / 150, about 0.63 seconds.
constexpr float BLIP_SHRINK_RATE = 150.0f; // per second
constexpr int SWITCH_PARTICLES = 70;

int Rand()
{
    return PLATFORM::Rand();
}

using RACE::IdOf;

GRAPHICS::COParticleSystem* PaintParticles()
{
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    return level ? dynamic_cast<GRAPHICS::COParticleSystem*>(level->mPaintParticles) : nullptr;
}

// The splashes on the turret's model go with its old colour.
void ClearSplashes(CWorldObject* turret)
{
    if (auto* model = dynamic_cast<GRAPHICS::COModel*>(turret->mChild))
        for (auto& c : model->mVertexColors)
            c = MATH::SVector4<float>(0.0f, 0.0f, 0.0f, 0.0f);
}

// Throws the particles into the upper half only: a and c run from -1 to 0.99, b from 0 to 0.99.
// The factor f dims the colour to between 0.5 and 0.99 of its brightness, so the burst is not one
// flat tone.
void BurstParticles(CWorldObject* turret, const TColor& color)
{
    GRAPHICS::COParticleSystem* particles = PaintParticles();
    if (!particles)
        return;
    for (int i = 0; i < SWITCH_PARTICLES; ++i)
    {
        const float a = static_cast<float>(Rand() % 200) * 0.01f - 1.0f;
        const float b = static_cast<float>(Rand() % 100) * 0.01f;
        const float c = static_cast<float>(Rand() % 200) * 0.01f - 1.0f;
        const float f = static_cast<float>(Rand() % 50) * 0.01f + 0.5f;
        const float colour[4] = {f * color.x, f * color.y, f * color.z, 1.0f};
        particles->AddParticle(turret->mPosition, MATH::SVector3<float>(a, b, c) * 150.0f, colour, 60.0f, 0.5);
    }
}

// One burst component: 20 to 150 units a second, either way.
float BurstSpeed()
{
    return static_cast<float>(Rand() % 13000) * 0.01f + 20.0f;
}

// Shots start 18 units above the turret's position and rise at a fixed 120; only the sideways
// speed and its signs are random.
void BurstShots(CWorldObject* turret, const TColor& color)
{
    const MATH::SVector3<float> from = turret->mPosition + MATH::SVector3<float>(0.0f, 18.0f, 0.0f);
    for (int i = 0; i < TURRET_SWITCH_BURST; ++i)
    {
        float vx = BurstSpeed();
        float vz = BurstSpeed();
        if (Rand() & 1)
            vx = -vx;
        if (Rand() & 1)
            vz = -vz;
        SpawnProjectile(turret, from, MATH::SVector3<float>(vx, 120.0f, vz), color, PROJECTILE_TURRET_SHOT);
    }
}

// Does nothing offline or on a client. The id goes in first and the team second, which is why
// ApplyClientMessages reads the team from Value(1).
void SendTeamMessage(int type, CWorldObject* turret, int team)
{
    if (CORE::IsHost())
    {
        CORE::SGameMessage message(type);
        message.Add(IdOf(turret));
        message.Add(team);
        CORE::SendGameMessage(message);
    }
}

bool NamedPaint(const CBaseObject* object)
{
    // rfind from position 0 can match only at the start: "Paint7" passes, "RedPaint" does not.
    return object && object->mName.rfind("Paint", 0) == 0;
}
}

CTurretBehavior::CTurretBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
    : CPaintBehavior(name, stateFunc, priority)
{
}

void CTurretBehavior::ResetAlignment()
{
    mHitRate = TURRET_HIT_RATE;
    mSwitchBoost = TURRET_SWITCH_BOOST;
    mBlipSize = BLIP_SIZE;
    mAlignment.Reset();
}

// Scales the present shares by 1 - amount, then gives the amount to the team. With 0.1, shares of
// 0.5 and 0.5 become 0.55 and 0.45. A team at or beyond the current team count gains nothing,
// though the others still shrink.
void CTurretBehavior::AddAlignment(int team, float amount)
{
    mAlignment.Add(team, amount, GetTeamCount());
}

void CTurretBehavior::SetTeam(int team)
{
    mAlignment.SetTeam(team, GetTeamCount());
    mTeamSet = true;
}

// Only the shares change here; flag, skin and bonuses stay as they are, so a caller that wants the
// turret to follow the returned team has to act on it.
int CTurretBehavior::SetAlignment(const std::vector<float>& shares)
{
    mTeamSet = true;
    return mAlignment.Set(shares);
}

void CTurretBehavior::Execute(CBaseObject* owner)
{
    if (mStateFunc)
        mStateFunc(this, owner);
    auto* turret = dynamic_cast<CWorldObject*>(owner);
    if (!turret)
        return;
    if (mBlipSize > BLIP_SIZE)
        mBlipSize = std::max(BLIP_SIZE, mBlipSize - RACE::FrameTime() * BLIP_SHRINK_RATE);
    PushMiniMapBlip(turret, GetObjectColor(turret), mBlipSize);
    // Runs after the blip is pushed, so a switch in this frame shows its enlarged blip from the
    // next frame on.
    UpdateAlignment(turret);
}

bool CTurretBehavior::TakePaintHit(CWorldObject* turret, int team)
{
    if (!IsTeamIndex(team))
        return false;
    AddAlignment(team, mHitRate);
    SendTeamMessage(CORE::MSG_TURRET_PAINT_HIT, turret, team);
    // A turret held by a team falls as soon as the hitter's share exceeds the holder's, say 0.35
    // against 0.3; a neutral one has no holder to compare with and needs the full switch share.
    if (!mAlignment.SwitchesTo(team, TeamOf(turret)))
        return false;
    // The extra share puts the new owner further ahead, so the next opposing hit is less likely to
    // take the turret straight back.
    AddAlignment(team, mSwitchBoost);
    OnTeamChanged(turret, team);
    SendTeamMessage(CORE::MSG_TURRET_TEAM, turret, team);
    return true;
}

void CTurretBehavior::UpdateAlignment(CWorldObject* turret)
{
    if (CORE::IsClient())
    {
        ApplyClientMessages(turret);
        return;
    }
    PHYSICS::CRigidBody* body = turret->mPhysicsObject ? turret->mPhysicsObject->mBody : nullptr;
    if (!body)
        return;
    // A switch bursts shots that may die with the contact list's owners:
    // read the hitting teams first.
    std::vector<int> hits;
    for (CGameObject* partner : body->mContacts)
        if (NamedPaint(partner))
            hits.push_back(TeamOf(partner));
    // Hits are applied one by one in contact order, so a later one is judged against the team an
    // earlier one may just have installed. Paint without a team is turned away by TakePaintHit.
    for (int team : hits)
        TakePaintHit(turret, team);
}

void CTurretBehavior::ApplyClientMessages(CWorldObject* turret)
{
    const std::uint32_t id = IdOf(turret);
    CORE::SGameMessage message;
    while (CORE::ReceiveGameMessage(id, CORE::MSG_TURRET_PAINT_HIT, message))
    {
        const double team = message.Value(1);
        // The range is tested on the double, before the cast: converting a NaN or an out-of-range
        // value to int is undefined.
        if (team >= 0.0 && team < MaxTeams)
            AddAlignment(static_cast<int>(team), mHitRate);
    }
    while (CORE::ReceiveGameMessage(id, CORE::MSG_TURRET_TEAM, message))
    {
        const double team = message.Value(1);
        // Negated so that a NaN, which fails both comparisons, is skipped too.
        if (!(team >= 0.0 && team < MaxTeams))
            continue;
        // Repeats the boost the host applied in TakePaintHit, keeping the client's shares in step.
        AddAlignment(static_cast<int>(team), mSwitchBoost);
        OnTeamChanged(turret, static_cast<int>(team));
    }
}

void CTurretBehavior::OnTeamChanged(CWorldObject* turret, int team)
{
    if (!turret || !IsTeamIndex(team))
        return;
    // The team's turrets' skin; when the team has none (yet, or it went with
    // a reload) the skin is chosen afresh, or the turret keeps its own.
    if (GRAPHICS::CRTexture* skin = GetTeamSkin(team))
        SetObjectSkin(turret, skin);
    else
        ChooseTeamSkin(turret, team);
    // Must precede the bonus pass below, which looks up the team through this flag; a main turret
    // that just switched would otherwise get its old team's bonuses.
    turret->mFlags["Team"] = static_cast<float>(team);
    ApplyBonusesToMainTurrets(gTurretBonusCounts);
    mBlipSize = SWITCH_BLIP_SIZE;
    ClearSplashes(turret);
    // Read after the skin change, since the colour comes from the skin's tint.
    const TColor color = GetObjectColor(turret);
    BurstParticles(turret, color);
    if (!CORE::IsClient())
        BurstShots(turret, color);
    CBaseObject::sDebugOut << turret->mName << " switched to Team " << team << std::endl;
}

CBonusTurretBehavior::CBonusTurretBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int kind)
    : CTurretBehavior(name, stateFunc, priority), mKind(kind)
{
}

void CBonusTurretBehavior::Execute(CBaseObject* owner)
{
    // The base goes first: it applies a pending switch, so the shots spawned below take the new
    // skin's colour.
    CTurretBehavior::Execute(owner);
    auto* turret = dynamic_cast<CWorldObject*>(owner);
    if (!turret || !CORE::IsClient())
        return;
    // The host's burst shots of this turret: a bonus turret has no weapon
    // inventory to take them, so it spawns them itself.
    CORE::SGameMessage message;
    while (CORE::ReceiveGameMessage(IdOf(turret), CORE::MSG_PROJECTILE, message))
    {
        SRemoteShot reported;
        if (!ReadRemoteShot(message, reported))
            continue;
        CWorldObject* shot = SpawnProjectile(turret, reported.position, reported.velocity, GetObjectColor(turret),
                                             PROJECTILE_TURRET_SHOT);
        // Registered under the host's id, so both sides refer to the shot by the same number.
        if (shot)
            ID::CIDManager::Instance().RegisterIDAndName(shot, reported.id, ID::ID_OTHER);
    }
}

void CBonusTurretBehavior::CountStartingTeam(int team)
{
    // mCounted is also set by a switch, so an assignment arriving after one does not count the
    // turret twice.
    if (mCounted || !IsTeamIndex(team))
        return;
    gTurretBonusCounts.Add(team, mKind);
    mCounted = true;
}

void CBonusTurretBehavior::OnTeamChanged(CWorldObject* turret, int team)
{
    if (!turret || !IsTeamIndex(team))
        return;
    // Has to come before the base call, which overwrites the old team's flag and then recomputes
    // weapons from this table. A turret going from team 2 to team 5 takes one from 2, not below
    // zero, and adds one to 5; from neutral it only adds.
    MoveTurretBonus(gTurretBonusCounts, TeamOf(turret), team, mKind);
    mCounted = true;
    CTurretBehavior::OnTeamChanged(turret, team);
}

void ResetTurretBonuses(CTurretBonusTable& table)
{
    table.Reset();
}

void MoveTurretBonus(CTurretBonusTable& table, int fromTeam, int toTeam, int kind)
{
    table.Move(fromTeam, toTeam, kind);
}

void ApplyTurretBonuses(const CTurretBonusTable& table, CWeaponInventory& inventory, int team)
{
    SWeapon* gun = inventory.GetCurrentWeapon();
    if (!gun)
        return;
    // Starts again from the weapon type's own values, otherwise bonuses would pile up on each
    // call. Two fire-rate bonuses turn a reload time of 1.0 into 0.67 * 0.67, about 0.45; applied
    // again on top of that it would be about 0.2.
    gun->Setup(gun->GetType());
    const STurretGun withBonuses = TurretGunWithBonuses(table, team, gun->GetReloadTime(), gun->GetShots());
    gun->SetReloadTime(withBonuses.reloadTime);
    gun->SetShots(withBonuses.shots);
}

void ApplyBonusesToMainTurrets(const CTurretBonusTable& table)
{
    // Goes through the registered turrets of all teams, because one switch can change the bonuses
    // of both the losing and the winning team.
    for (CWorldObject* turret : ID::CIDManager::Instance().GetTurrets())
    {
        auto* main = turret ? dynamic_cast<CMainTurretBehavior*>(turret->GetBehavior("MainTurret")) : nullptr;
        const int team = TeamOf(turret);
        if (main && IsTeamIndex(team))
            ApplyTurretBonuses(table, main->GetWeaponInventory(), team);
    }
}

CTurretBehavior* FindTurretBehavior(CWorldObject* object)
{
    if (!object)
        return nullptr;
    for (const char* key : {"MainTurret", "FireRateBonusTurret", "NumShotsBonusTurret"})
        if (auto* turret = dynamic_cast<CTurretBehavior*>(object->GetBehavior(key)))
            return turret;
    return nullptr;
}

void OnTurretAssigned(CWorldObject* turret, int team)
{
    CTurretBehavior* behavior = FindTurretBehavior(turret);
    if (auto* main = dynamic_cast<CMainTurretBehavior*>(behavior))
    {
        if (!main->IsTeamSet())
            main->SetTeam(team);
        // Assigned before it takes its id, so before the id manager lists it.
        if (IsTeamIndex(team))
            ApplyTurretBonuses(gTurretBonusCounts, main->GetWeaponInventory(), team);
    }
    if (auto* bonus = dynamic_cast<CBonusTurretBehavior*>(behavior))
    {
        bonus->CountStartingTeam(team);
        // Updates main turrets already registered; one assigned later reads the table in the
        // branch above, so the order of assignments does not matter.
        ApplyBonusesToMainTurrets(gTurretBonusCounts);
    }
}

// Adds a single blip per call and does nothing without a race level, a minimap or an object;
// turrets call it again each frame from Execute.
void PushMiniMapBlip(CWorldObject* object, const MATH::SVector3<float>& color, float size)
{
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    auto* minimap = level ? dynamic_cast<GRAPHICS::COMiniMapSurface*>(level->mMiniMap) : nullptr;
    if (!minimap || !object)
        return;
    GRAPHICS::COMiniMapSurface::SBlip blip;
    blip.kind = 2;
    blip.object = object;
    blip.colour[0] = color.x;
    blip.colour[1] = color.y;
    blip.colour[2] = color.z;
    blip.size = size;
    minimap->AddBlip(blip);
}
}
