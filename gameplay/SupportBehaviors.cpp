/*
 * State functions that the behaviour system runs on cars, turrets, other objects and the level,
 * together with the plain rules behind them. The id and flag functions go through Once, which
 * applies a rule and then marks the behaviour removed. MagneticGround and AutoRight work on the
 * car's rigid body and both depend on TouchesGround, so they rely on the body's contact list being
 * filled before they run. The righting state lives in the car's flags between frames, while the
 * rule functions keep no state of their own.
 */
#include "gameplay/SupportBehaviors.h"

#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/Behavior.h"
#include "gameplay/RaceState.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "render/Camera.h"
#include "render/GameWorld.h"
#include "core/HeightMapData.h"
#include "render/HeightMap.h"

#include <algorithm>
#include <cmath>

namespace BEHAVIOR
{
namespace
{
using V3 = MATH::SVector3<float>;

// The magnetic ground's strength and reach.
constexpr float MAGNET_IMPULSE = 600.0f;
// Share of the impulse lost per unit of gap, which makes the pull reach zero at 1 / 0.1 = 10
// units.
constexpr float MAGNET_FALLOFF = 0.1f;

// Runs a one-shot rule on a world object owner, then ends the behaviour.
template <class TRule>
void Once(CBehavior* self, CBaseObject* owner, TRule rule)
{
    // The behaviour is marked removed only after the rule has run; with an owner that is no world
    // object the function returns first and leaves the mark unset.
    auto* object = dynamic_cast<CWorldObject*>(owner);
    if (!self || !object)
        return;
    rule(*object);
    self->mRemoved = true;
}

void AcquireOnce(CBehavior* self, CBaseObject* owner, int kind)
{
    Once(self, owner, [kind](CWorldObject& object) { ID::CIDManager::Instance().AcquireID(&object, kind); });
}

// The triangle with its normal turned upwards.
MATH::STriangle UpwardTriangle(const V3& a, const V3& b, const V3& c)
{
    // The plane is stored as normal and distance, with Dot(normal, point) equal to the distance
    // for points on it. Turning the normal therefore means negating the distance as well, or the
    // pair would describe a different plane.
    MATH::STriangle t(a, b, c);
    if (t.normal.y < 0.0f)
    {
        t.normal = -t.normal;
        t.planeDistance = -t.planeDistance;
    }
    return t;
}

// Keeps the nearest hit above the ground: the first one found, then any
// later one with a smaller positive gap.
struct SNearestGround
{
    bool hit = false;
    float gap = 0.0f;
    V3 normal;

    void Offer(const MATH::STriangle& t, const MATH::SSphere& s)
    {
        float g = 0.0f;
        if (!SphereAboveTriangle(t, s, g))
            return;
        if (!hit || (g > 0.0f && g < gap))
        {
            hit = true;
            gap = g;
            normal = t.normal;
        }
    }
};

// Inclusive range of grid cells [lo, hi] under the span between grid
// coordinates a and b; false when the span misses the map.
bool CellRange(float a, float b, int segments, int& lo, int& hi)
{
    // Accepts the two ends in either order and rounds outwards, so the range may hold a cell more
    // than the span touches. With 10 segments, 2.3 to 3.1 gives cells 2 to 4, and -0.5 to 0.4
    // gives -1 to 1, clamped to 0 to 1.
    const double low = std::floor(std::fmin(a, b));
    const double high = std::ceil(std::fmax(a, b));
    // Testing segments here also protects the clamps below, whose upper bound must not be less
    // than the lower one.
    if (!std::isfinite(low) || !std::isfinite(high) || high < 0.0 || low > segments || segments <= 0)
        return false;
    lo = static_cast<int>(std::clamp(low, 0.0, double(segments - 1)));
    hi = static_cast<int>(std::clamp(high, 0.0, double(segments - 1)));
    return true;
}

void HoldSphereDown(PHYSICS::CRigidBody& body, const CORE::SHeightMapData& map, const V3& origin,
                    const MATH::SSphere& sphere)
{
    // The map's vertices are relative to its origin, so the sphere is moved into map space for the
    // grid lookup, while P adds the origin back to compare triangles with the sphere in world
    // space.
    const V3 rel = sphere.centre - origin;
    const float r = sphere.radius;
    const MATH::SVector2<float> ga = map.WorldToGrid(MATH::SVector2<float>(rel.x - r, rel.z - r));
    const MATH::SVector2<float> gb = map.WorldToGrid(MATH::SVector2<float>(rel.x + r, rel.z + r));
    int x0, x1, z0, z1;
    if (!CellRange(ga.x, gb.x, map.mSegmentsX, x0, x1) || !CellRange(ga.y, gb.y, map.mSegmentsZ, z0, z1))
        return;
    // Does no bounds check: x + 1 and z + 1 reach the last row of vertices, one beyond the last
    // cell, and HoldSpheresDown has already matched the array size to the vertex count.
    auto P = [&](int x, int z) { return map.mVertices[static_cast<std::size_t>(map.VertexIndex(x, z))] + origin; };
    SNearestGround nearest;
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
        {
            // Each cell is split along the diagonal from (x + 1, z) to (x, z + 1), and both halves
            // are offered.
            nearest.Offer(UpwardTriangle(P(x, z), P(x + 1, z), P(x, z + 1)), sphere);
            nearest.Offer(UpwardTriangle(P(x + 1, z + 1), P(x, z + 1), P(x + 1, z)), sphere);
        }
    if (nearest.hit && nearest.gap != 0.0f)
        body.ApplyImpulse(sphere.centre, MagneticImpulse(nearest.gap, nearest.normal));
}
}

bool CastsShadow(bool visible, const MATH::SVector3<float>& object, const MATH::SVector3<float>& camera)
{
    // Compares squared distances, which avoids a square root. Offsets of 300 and 200 give 130000,
    // below 160000, so a shadow is cast; at exactly 400 units none is.
    const double dx = double(object.x) - camera.x;
    const double dz = double(object.z) - camera.z;
    return visible && dx * dx + dz * dz < double(SHADOW_DISTANCE) * SHADOW_DISTANCE;
}

bool StepAutoRight(float up, bool onGround, float dt, float& autoRighting, float& timer)
{
    if (up > 0.0f)
        autoRighting = 0.0f;
    // Once started, the wait goes on through frames in the air and only up > 0 cancels it. With dt
    // 0.5 the first upside-down frame on the ground sets the timer to 1.5, the next three bring it
    // to 1.0, 0.5 and 0, and that fourth frame returns true if the car touches the ground.
    const bool pending = autoRighting == 1.0f;
    if (!(up < 0.0f && onGround) && !pending)
        return false;
    if (!pending)
    {
        timer = AUTO_RIGHT_DELAY;
        autoRighting = 1.0f;
    }
    else
        timer -= dt;
    return timer <= 0.0f && onGround;
}

MATH::SMatrix16 RightingOrientation(const MATH::SVector3<float>& view, const MATH::SVector3<float>& fallback)
{
    MATH::SMatrix16 r;
    const V3 flatView(view.x, 0.0f, view.z);
    const V3 flatForward(fallback.x, 0.0f, fallback.z);
    // The && makes each direction a fallback for the one before: the car's forward is tried only
    // if the view fails, and +z only if both do. The last result needs no check because +z is a
    // unit vector.
    if (!CWorldObject::OrientationFromDirection(flatView, r) &&
        !CWorldObject::OrientationFromDirection(flatForward, r))
        CWorldObject::OrientationFromDirection(V3(0.0f, 0.0f, 1.0f), r);
    return r;
}

bool SphereAboveTriangle(const MATH::STriangle& t, const MATH::SSphere& s, float& gap)
{
    if (t.IsDegenerate())
        return false;
    const float d = std::fabs(Dot(t.normal, s.centre) - t.planeDistance);
    // Steps from the centre along the normal by the distance to the plane; the edge tests then
    // decide whether that point lies within the triangle.
    const V3 p = s.centre - t.normal * d;
    // Inside when p lies on the inner side of all three edges.
    const V3 corners[3] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i)
    {
        const V3& from = corners[i];
        const V3& to = corners[(i + 1) % 3];
        if (DotD(Cross(to - from, p - from), t.normal) < 0.0)
            return false;
    }
    gap = d - s.radius;
    return gap >= 0.0f;
}

MATH::SVector3<float> MagneticImpulse(float gap, const MATH::SVector3<float>& normal)
{
    // The minus sign points the impulse against the upward normal. A gap of 0 gives -600 times the
    // normal, 5 gives -300, 10 gives 0 and 20 gives +600.
    return normal * (-(1.0f - MAGNET_FALLOFF * gap) * MAGNET_IMPULSE);
}

void HoldSpheresDown(PHYSICS::CRigidBody& body, const CORE::SHeightMapData& map, const MATH::SVector3<float>& origin)
{
    // Both checks guard the indexing that follows: the spheres come from the template, and the
    // vertices are read without bounds checks in HoldSphereDown.
    if (!body.mTemplate || map.mVertices.size() != static_cast<std::size_t>(map.VertexCount()))
        return;
    for (std::size_t i = 0; i < body.mTemplate->mSpheres.size(); ++i)
    {
        MATH::SSphere s;
        s.centre = body.SphereCentre(i);
        s.radius = body.mTemplate->mSpheres[i].radius;
        HoldSphereDown(body, map, origin, s);
    }
}

bool TouchesGround(const PHYSICS::CRigidBody& body)
{
    const CBaseObject* ground = RACE::GroundObject();
    // Without a ground object the answer is false, so MagneticGround and AutoRight treat the car
    // as airborne.
    return ground && std::find(body.mContacts.begin(), body.mContacts.end(), ground) != body.mContacts.end();
}

void LocalPlayerGetID(CBehavior* self, CBaseObject* owner)
{
    AcquireOnce(self, owner, ID::ID_LOCAL_PLAYER);
}

void AIPlayerGetID(CBehavior* self, CBaseObject* owner)
{
    AcquireOnce(self, owner, ID::ID_AI_PLAYER);
}

void TurretAcquireID(CBehavior* self, CBaseObject* owner)
{
    AcquireOnce(self, owner, ID::ID_TURRET);
}

void GetID(CBehavior* self, CBaseObject* owner)
{
    AcquireOnce(self, owner, ID::ID_OTHER);
}

void PlayerFlagsInit(CBehavior* self, CBaseObject* owner)
{
    // LinearAccel starts equal to BaseAccel and Minutes equal to RoundTime. AutoRighting must
    // start at 0, since StepAutoRight reads 1 as a wait already in progress.
    Once(self, owner, [](CWorldObject& car) {
        car.mFlags["BaseAccel"] = BASE_ACCEL;
        car.mFlags["LinearAccel"] = BASE_ACCEL;
        car.mFlags["TurnSpeed"] = TURN_SPEED;
        car.mFlags["SideDrag"] = SIDE_DRAG;
        car.mFlags["AirDrag"] = AIR_DRAG;
        car.mFlags["AutoRighting"] = 0.0f;
        car.mFlags["RoundTime"] = ROUND_MINUTES;
        car.mFlags["Minutes"] = ROUND_MINUTES;
        car.mFlags["LinearPaintDrag"] = 0.0f;
    });
}

void LevelInit(CBehavior*, CBaseObject* owner)
{
    // The owner is the level itself, not a world object, so this cannot go through Once.
    if (auto* level = dynamic_cast<MANAGER::CGameLevel*>(owner))
        level->Initialize();
}

void MagneticGround(CBehavior*, CBaseObject* owner)
{
    auto* car = dynamic_cast<CWorldObject*>(owner);
    PHYSICS::CRigidBody* body = RACE::BodyOf(car);
    const GRAPHICS::COHeightMap* map = RACE::GroundMap();
    const CGameObject* ground = RACE::GroundObject();
    // The pull acts only while the body already touches the ground, so a car in mid-jump is not
    // drawn down.
    if (!body || !map || !ground || !TouchesGround(*body))
        return;
    HoldSpheresDown(*body, *map, ground->mPosition);
}

void AutoRight(CBehavior*, CBaseObject* owner)
{
    auto* car = dynamic_cast<CWorldObject*>(owner);
    PHYSICS::CRigidBody* body = RACE::BodyOf(car);
    if (!body)
        return;
    const float up = body->mOrientation.At(1, 1);
    const bool onGround = TouchesGround(*body);
    car->mFlags["OnGround"] = onGround ? 1.0f : 0.0f;
    float& autoRighting = car->mFlags["AutoRighting"];
    float& timer = car->mFlags["AutoRightTimer"];
    const float dt = RACE::FrameTime();
    if (!StepAutoRight(up, onGround, dt, autoRighting, timer))
        return;
    // Without a camera to face along, the righting waits.
    GRAPHICS::CCamera* camera = RACE::CurrentCamera();
    // Returning here leaves AutoRighting at 1 and the timer run out, so the righting is tried
    // again on the next frame that finds the car still overturned and on the ground.
    if (!camera)
        return;
    const V3 forward(body->mOrientation.At(0, 2), body->mOrientation.At(1, 2), body->mOrientation.At(2, 2));
    body->mOrientation = RightingOrientation(camera->mViewPoint - camera->mPosition, forward);
    // The spin that overturned the car is cleared in both the body and the world object; otherwise
    // the car would go on turning from its new upright pose.
    body->mAngularMomentum = V3();
    car->mAngularVelocity = V3();
    autoRighting = 0.0f;
}

void Shadowing(CBehavior*, CBaseObject* owner)
{
    auto* object = dynamic_cast<CWorldObject*>(owner);
    GRAPHICS::COHeightMap* ground = RACE::GroundMap();
    GRAPHICS::CCamera* camera = RACE::CurrentCamera();
    // The caster is added only in frames where the rule holds, and the distance is taken from the
    // camera's position, not from the point it looks at.
    if (object && ground && camera && CastsShadow(object->IsVisible(), object->mPosition, camera->mPosition))
        ground->AddShadowCaster(object);
}
}
