#pragma once
// The small behaviours level files give cars, turrets and other objects
// besides the driver: taking a network id, the car's default driving
// values, holding the car's spheres down on the track, righting an
// upside-down car, ground shadows, and the level's initialisation. Each
// checks its owner's class and does nothing for an owner of another kind.
// The rules they apply are free functions of plain state, so they can be
// checked without a level.
#include "core/math/MathTypes.h"

class CBaseObject;
class CGameObject;
class CWorldObject;

namespace CORE
{
struct SHeightMapData;
}
namespace PHYSICS
{
class CRigidBody;
}

namespace BEHAVIOR
{
class CBehavior;

// Distance from the camera, on the ground plane, within which an object lays
// a blob shadow.
constexpr float SHADOW_DISTANCE = 400.0f;

// The shadow rule: the object is visible and nearer the camera than
// SHADOW_DISTANCE, measured horizontally.
bool CastsShadow(bool visible, const MATH::SVector3<float>& object, const MATH::SVector3<float>& camera);

// Default driving values that "PlayerFlagsInit" writes.
constexpr float BASE_ACCEL = 200.0f;
constexpr float TURN_SPEED = 6.0f;
constexpr float SIDE_DRAG = 2.0f;
constexpr float AIR_DRAG = 0.1f;
constexpr float ROUND_MINUTES = 3.0f;

// Seconds an upside-down car on the ground waits before it is righted.
constexpr float AUTO_RIGHT_DELAY = 1.5f;

// One frame of the righting rule. `up` is the y component of the body's Y
// axis; `autoRighting` and `timer` are the car's "AutoRighting" and
// "AutoRightTimer" flags, updated in place. True when the car is to be set
// upright now (the caller then clears `autoRighting`); a car whose time ran
// out in the air waits for its next ground contact.
bool StepAutoRight(float up, bool onGround, float dt, float& autoRighting, float& timer);

// The upright orientation facing along the horizontal part of `view`; when
// that is about zero (a camera looking straight down), along the horizontal
// part of `fallback` (the car's forward axis), and failing that along +z.
MATH::SMatrix16 RightingOrientation(const MATH::SVector3<float>& view, const MATH::SVector3<float>& fallback);

// The sphere's gap above the triangle's plane when the centre projects
// inside the triangle: true and `gap` written (gap >= 0) when it is above
// or touching; false (gap untouched) otherwise.
bool SphereAboveTriangle(const MATH::STriangle& triangle, const MATH::SSphere& sphere, float& gap);

// The impulse the magnetic ground gives a sphere whose nearest triangle
// below lies `gap` units down with upward normal `normal`: towards the
// ground up to 10 units, away from it beyond. Per frame, not per second.
MATH::SVector3<float> MagneticImpulse(float gap, const MATH::SVector3<float>& normal);

// The magnetic ground on every sphere of the body over the map placed at
// `origin`: each sphere over the map gets the impulse of the nearest
// triangle below it. Spheres off the map are left alone.
void HoldSpheresDown(PHYSICS::CRigidBody& body, const CORE::SHeightMapData& map, const MATH::SVector3<float>& origin);

// Whether this frame's contacts of the body include the level's ground.
bool TouchesGround(const PHYSICS::CRigidBody& body);

// State functions, by registry key.
void LocalPlayerGetID(CBehavior* self, CBaseObject* owner);
void AIPlayerGetID(CBehavior* self, CBaseObject* owner);
void TurretAcquireID(CBehavior* self, CBaseObject* owner);
void GetID(CBehavior* self, CBaseObject* owner);
void PlayerFlagsInit(CBehavior* self, CBaseObject* owner);
void LevelInit(CBehavior* self, CBaseObject* owner);
void MagneticGround(CBehavior* self, CBaseObject* owner);
void AutoRight(CBehavior* self, CBaseObject* owner);
// "Shadowing": registers its world object with the ground map's shadow
// casters for this frame when the shadow rule holds.
void Shadowing(CBehavior* self, CBaseObject* owner);
}
