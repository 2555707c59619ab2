#pragma once
// Paint: cars paint the track under them, paint shots leave a trail and
// burst where they hit, a burst lies on the track as a splat that paints
// for a second, and flares stick to the ground and spray their team's
// colour. Painting raises the paint map above the ground map and blends its
// vertex colours towards the painter's, moving vertices between the teams'
// coverage counts. On a host the launch (4), burst (15) and removal (5) go
// to the clients. Main thread only.
#include "core/math/Vector.h"
#include "gameplay/Behavior.h"

#include <cstdint>
#include <string>

class CBaseObject;
class CWorldObject;

namespace GRAPHICS
{
class COHeightMap;
}

namespace BEHAVIOR
{
enum TProjectileKind : int
{
    PROJECTILE_PAINT = 0,
    PROJECTILE_TURRET_SHOT = 1,
    PROJECTILE_FLARE = 2,
};

// The three kinds: the game world's template child each is cloned from,
// the clone's name and the behaviour it carries.
struct SProjectileKind
{
    const char* templateName;
    const char* cloneName;
    const char* behaviorName;
};
// Null for a kind outside the table.
const SProjectileKind* FindProjectileKind(int kind);

// "PaintBehavior", "PaintSplatBehavior", "FlareBehavior"; base of the turret
// behaviours. The shooter is held by its id (or, for a shooter without one,
// its name), never by pointer: it may die while its shots fly.
class CPaintBehavior : public CBehavior
{
public:
    CPaintBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority);
    CBehavior* Clone() override { return new CPaintBehavior(*this); }

    void SetShooter(const CWorldObject* shooter);
    // Whether the object is the one that fired this projectile.
    bool IsShooter(const CBaseObject* object) const;
    std::uint32_t ShooterID() const { return mShooterID; }

    // Paints the ground under a world position with an RGB colour; the
    // height rises by amount per second (at full weight), the colour moves at
    // 4.7 per second. Vertices outside the paint map are left alone; without
    // both height maps nothing happens.
    static void PaintAt(const MATH::SVector3<float>& position, const MATH::SVector3<float>& color, float amount);
    // The same on given maps and frame time (what PaintAt uses).
    static void PaintOn(GRAPHICS::COHeightMap& ground, GRAPHICS::COHeightMap& paint,
                        const MATH::SVector2<float>& local, const MATH::SVector3<float>& color, float amount,
                        float dt);

    double mTimer = 0.0;
    std::uint32_t mShooterID = 0;
    std::string mShooterName;
};

// "TurretShotBehavior": a paint shot fired by a turret.
class CTurretShotBehavior : public CPaintBehavior
{
public:
    using CPaintBehavior::CPaintBehavior;
    CBehavior* Clone() override { return new CTurretShotBehavior(*this); }
};

// A new projectile of the kind, launched from the shooter's team; null (and
// one line) for an unknown kind, a missing template or no game world.
CWorldObject* SpawnProjectile(CWorldObject* shooter, const MATH::SVector3<float>& position,
                              const MATH::SVector3<float>& velocity, const MATH::SVector3<float>& color, int kind);
void LaunchProjectile(CWorldObject* shooter, const MATH::SVector3<float>& position,
                      const MATH::SVector3<float>& velocity, const MATH::SVector3<float>& color,
                      CWorldObject* projectile);
// Turns a flying shot into a splat where it is.
void BurstShot(CPaintBehavior* self, CWorldObject* shot);

void PaintBehavior(CBehavior* self, CBaseObject* owner);
void PaintSplatBehavior(CBehavior* self, CBaseObject* owner);
void FlareBehavior(CBehavior* self, CBaseObject* owner);
void FlareUpdate(CBehavior* self, CBaseObject* owner);
void SplashModel(CBehavior* self, CBaseObject* owner);
}
