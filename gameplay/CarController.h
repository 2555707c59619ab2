#pragma once
// The car controller: what the control flags and the paint under a car do
// to its rigid body, as functions of the body's state, the car's driving
// values and the frame time, so they can be checked without a level.
#include "core/math/MathTypes.h"

class CBaseObject;
class CGameObject;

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
// The driving values a car carries as named flags ("LinearAccel",
// "TurnSpeed", "SideDrag", "AirDrag", "LinearPaintDrag", "AutoRighting");
// a missing flag reads 0.
struct SCarValues
{
    float linearAccel = 0.0f;
    float turnSpeed = 0.0f;
    float sideDrag = 0.0f;
    float airDrag = 0.0f;
    float linearPaintDrag = 0.0f;
    float autoRighting = 0.0f;

    static SCarValues Read(const CBaseObject& car);
};

struct SPedals
{
    bool left = false;
    bool right = false;
    bool accelerate = false;
    bool brake = false;
};

// The engine sounds.
inline constexpr const char* ENGINE_FAST = "engine_fast";
inline constexpr const char* ENGINE_IDLE = "engine_idle";

// One frame of driving forces on the car's body: pedals (on the ground,
// scaled by how upright the car sits), steering, side drag and paint drag
// on the ground, air drag off it. `car` is the body's owner (position and
// velocity). While "AutoRighting" is exactly 1 the controls add nothing.
// Returns the engine sound the frame calls for.
const char* DriveBody(PHYSICS::CRigidBody& body, const CGameObject& car, const SCarValues& values,
                      const SPedals& pedals, bool onGround, float dt);

// Hue of an RGB colour in degrees [0, 360); 0 for a grey.
float Hue(const MATH::SVector3<float>& rgb);
// The paint rule: paint whose hue lies within 5 degrees of the car's,
// either way round the circle, is the car's own.
bool IsOwnPaint(const MATH::SVector3<float>& car, const MATH::SVector3<float>& paint);

// The paint under a grid point: false when the paint is thinner than 0.01
// above the ground, its interpolated amount is below 0.3, or the cell is
// not wholly inside both maps (or the maps differ in size). Otherwise the
// interpolated RGB goes to `colour`.
bool PaintUnder(const CORE::SHeightMapData& ground, const CORE::SHeightMapData& paint,
                const MATH::SVector2<float>& grid, MATH::SVector3<float>& colour);
}
