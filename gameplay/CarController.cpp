/*
 * Turns a car's pedals and driving values into changes of its rigid body's motion, and works out
 * what paint lies beneath it. DriveBody handles one frame: it adds thrust and steering, then side
 * and paint drag on the ground or air drag off it, and names the engine sound. PaintUnder blends
 * the paint colour at a grid point, and IsOwnPaint compares that colour with the car's by hue.
 * Nothing is remembered between calls.
 */
#include "gameplay/CarController.h"

#include "core/GameObject.h"
#include "physics/RigidBody.h"
#include "core/HeightMapData.h"

#include <algorithm>
#include <cmath>

namespace BEHAVIOR
{
namespace
{
using V3 = MATH::SVector3<float>;

constexpr float OWN_HUE_DEGREES = 5.0f;
constexpr float MIN_PAINT_THICKNESS = 0.01f;
constexpr float MIN_PAINT_AMOUNT = 0.3f;

float Flag(const CBaseObject& object, const char* name)
{
    auto it = object.mFlags.find(name);
    return it == object.mFlags.end() ? 0.0f : it->second;
}

// For a rotation matrix, column c is the body's own axis c in world directions; column 2 is the
// axis the pedals push along.
V3 Column(const MATH::SMatrix16& m, int c)
{
    return V3(m.At(0, c), m.At(1, c), m.At(2, c));
}

// The upper bounds are inclusive because n segments have n + 1 vertices along a side.
bool Inside(const CORE::SHeightMapData& map, int x, int z)
{
    return x >= 0 && x <= map.mSegmentsX && z >= 0 && z <= map.mSegmentsZ;
}

void SideDrag(PHYSICS::CRigidBody& body, const CGameObject& car, float sideDrag, float mass, float dt)
{
    const V3& v = car.mVelocity;
    const double speed = std::sqrt(v.LengthSquaredD());
    // At a standstill there is no direction to compare, and the division below would be by zero.
    if (!(speed > 0.0))
        return;
    // The length of n is the sine of the angle between the car's forward axis and its motion, so k
    // grows with the squared sine: 0 driving straight, half of sideDrag at 45 degrees, all of it
    // when sliding sideways.
    const V3 n = Cross(Column(body.mOrientation, 2), v) / static_cast<float>(speed);
    const float k = -static_cast<float>(n.LengthSquaredD()) * sideDrag;
    body.ApplyImpulse(car.mPosition, v * (k * mass * dt));
}

void PaintDrag(PHYSICS::CRigidBody& body, float linearPaintDrag, float mass, float dt)
{
    // An immovable body has no momentum to lose.
    if (!(mass > 0.0f))
        return;
    // The share of the velocity lost this frame: a drag of 5 over 0.02 s takes a tenth. The cap at
    // 1 stops the body at most; a larger share would throw it backwards.
    const float d = std::min(dt * linearPaintDrag, 1.0f);
    body.AddVelocity(body.mLinearMomentum * (-d / mass));
}
}

SCarValues SCarValues::Read(const CBaseObject& car)
{
    SCarValues v;
    v.linearAccel = Flag(car, "LinearAccel");
    v.turnSpeed = Flag(car, "TurnSpeed");
    v.sideDrag = Flag(car, "SideDrag");
    v.airDrag = Flag(car, "AirDrag");
    v.linearPaintDrag = Flag(car, "LinearPaintDrag");
    v.autoRighting = Flag(car, "AutoRighting");
    return v;
}

const char* DriveBody(PHYSICS::CRigidBody& body, const CGameObject& car, const SCarValues& values,
                      const SPedals& pedals, bool onGround, float dt)
{
    const bool righting = values.autoRighting == 1.0f;
    // The height of the body's up axis: 1 when level, 0.5 at a tilt of 60 degrees, 0 on its side.
    // Through fabs a car on its roof also counts as 1.
    const float upright = std::fabs(body.mOrientation.At(1, 1));
    const float accel = upright * values.linearAccel;
    const float mass = body.Mass();

    const char* sound = ENGINE_IDLE;
    if (onGround && (pedals.accelerate || pedals.brake))
    {
        // With both pedals down, accelerate wins; left wins over right in the same way below. The
        // fast sound is chosen even while righting holds back the push.
        const float push = pedals.accelerate ? accel * dt : -accel * dt;
        if (!righting)
            body.AddLocalVelocity(V3(0.0f, 0.0f, push));
        sound = ENGINE_FAST;
    }

    if (!righting && (pedals.left || pedals.right))
    {
        const float turn = pedals.left ? values.turnSpeed * dt : -values.turnSpeed * dt;
        body.AddLocalAngularVelocity(V3(0.0f, turn, 0.0f));
    }

    if (onGround)
    {
        SideDrag(body, car, values.sideDrag, mass, dt);
        PaintDrag(body, values.linearPaintDrag, mass, dt);
    }
    else
        body.ApplyImpulse(car.mPosition, car.mVelocity * (-values.airDrag * mass * dt));
    return sound;
}

float Hue(const MATH::SVector3<float>& c)
{
    // Example: (1,0,0.5) has red highest and a span of 1, so h = -0.5, then -30 degrees, then 330
    // after the wrap. Blue (0,0,1) gives 4 * 60 = 240.
    const float hi = std::max({c.x, c.y, c.z});
    const float lo = std::min({c.x, c.y, c.z});
    const float span = hi - lo;
    if (!(span > 0.0f))
        return 0.0f;
    float h;
    if (hi == c.x)
        h = (c.y - c.z) / span;
    else if (hi == c.y)
        h = 2.0f + (c.z - c.x) / span;
    else
        h = 4.0f + (c.x - c.y) / span;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    return h;
}

bool IsOwnPaint(const MATH::SVector3<float>& car, const MATH::SVector3<float>& paint)
{
    const float d = std::fabs(Hue(car) - Hue(paint));
    // The second test covers the seam of the circle: hues 358 and 2 differ by 356 here, though
    // they lie only 4 degrees apart.
    return d < OWN_HUE_DEGREES || d > 360.0f - OWN_HUE_DEGREES;
}

bool PaintUnder(const CORE::SHeightMapData& ground, const CORE::SHeightMapData& paint,
                const MATH::SVector2<float>& grid, MATH::SVector3<float>& colour)
{
    // One grid point has to mean the same vertex in both maps, and the colours are indexed below
    // without a further check, so there must be one for each vertex.
    if (paint.mSegmentsX != ground.mSegmentsX || paint.mSegmentsZ != ground.mSegmentsZ ||
        paint.mColors.size() != static_cast<std::size_t>(paint.VertexCount()))
        return false;
    if (paint.GetHeight(grid) - ground.GetHeight(grid) < MIN_PAINT_THICKNESS)
        return false;
    const CORE::SHeightMapData::SCell c = CORE::SHeightMapData::GetCell(grid);
    if (!Inside(paint, c.x0, c.z0) || !Inside(paint, c.x1, c.z1))
        return false;
    auto at = [&](int x, int z) { return paint.mColors[static_cast<std::size_t>(paint.VertexIndex(x, z))]; };
    const MATH::SVector4<float> corners[4] = {at(c.x0, c.z0), at(c.x0, c.z1), at(c.x1, c.z0), at(c.x1, c.z1)};
    // Listed in the same order as the corners: wx and wz belong to the x0 and z0 sides. With wx
    // 0.75, oneMinusWx 0.25 and both z weights 0.5, the weights are 0.375, 0.375, 0.125 and 0.125.
    const float weights[4] = {c.wx * c.wz, c.wx * c.oneMinusWz, c.oneMinusWx * c.wz, c.oneMinusWx * c.oneMinusWz};
    MATH::SVector4<float> sum;
    for (int i = 0; i < 4; ++i)
    {
        sum.x += corners[i].x * weights[i];
        sum.y += corners[i].y * weights[i];
        sum.z += corners[i].z * weights[i];
        sum.w += corners[i].w * weights[i];
    }
    // Written as a negated test so that a NaN amount is refused too. The caller's colour is
    // written only after every check has passed.
    if (!(sum.w >= MIN_PAINT_AMOUNT))
        return false;
    colour = V3(sum.x, sum.y, sum.z);
    return true;
}
}
