/*
 * Turns an orbital camera after its target's heading. In each update, Step copies the target's
 * state into an SRaceTarget and Chase works from that copy: DesiredAngle gives the heading,
 * WrapAngle the signed error, and the two polynomials a target speed and an acceleration limit.
 * The resulting speed goes through mAngularVelocity into COrbitalCamera::Step, which runs last.
 * The speed and the last desired angle carry over from one update to the next.
 */
#include "render/RaceCamera.h"

#include "core/GameObject.h"
#include "core/WorldObject.h"
#include "core/ObjectLinks.h"
#include "render/GameWorld.h"
#include "render/RenderServices.h"

#include <algorithm>
#include <cmath>

namespace GRAPHICS
{
namespace
{
using V3 = MATH::SVector3<float>;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Beyond this error the car's own turn rate may lead the camera.
constexpr float kFollowYawRateFrom = 0.5235988f; // pi / 6
// Within this error the camera slows in.
constexpr float kSlowInBelow = 0.44879895f; // pi / 7
// The reciprocal of kSlowInBelow, so the slow-in factor reaches exactly 1 at that error and the
// speed does not jump there.
constexpr float kSlowInScale = 2.2281692f; // 7 / pi
// A car spinning faster than this stops the camera's swing.
constexpr float kSpinLimit = 9.424778f; // 3 pi
constexpr float kBlurPerUnit = 0.005f;
constexpr float kBlurMax = 0.65f;
constexpr float kVerticalEpsilon = 1e-6f;

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// A plain game object gives only position, velocity and yaw. hasBody needs both a physics object
// and a readable orientation, and yawRate is set only along with it.
SRaceTarget ReadTarget(const CGameObject& object)
{
    SRaceTarget t;
    t.position = object.mPosition;
    t.velocity = object.mVelocity;
    t.yaw = object.mAngle.y;
    const auto* world = dynamic_cast<const CWorldObject*>(&object);
    if (!world)
        return t;
    t.isWorldObject = true;
    auto flag = world->mFlags.find("AutoRighting");
    t.autoRighting = flag == world->mFlags.end() ? 0.0f : flag->second;
    // The body moves the object itself, so the object's angular velocity is
    // the body's yaw rate.
    if (world->mPhysicsObject && CORE::GetBodyOrientation(world->mPhysicsObject, t.orientation))
    {
        t.hasBody = true;
        t.yawRate = world->mAngularVelocity.y;
    }
    return t;
}
}

float WrapAngle(float a, float b)
{
    // Takes the short way round: from 3 to -3 the difference is -6, and the remainder makes it
    // about 0.283, a small step across pi.
    const double d = double(b) - double(a);
    if (!std::isfinite(d))
        return 0.0f;
    double r = std::remainder(d, double(kTwoPi));
    if (r <= -double(kPi))
        r += double(kTwoPi);
    if (r > double(kPi))
        r -= double(kTwoPi);
    return static_cast<float>(r);
}

float ChaseSpeed(float a)
{
    // Horner form. At a = 0 it gives -392.1 and it turns positive only near a = 0.285, which is
    // why Chase clamps it at 0. At a = 1 it gives about 780.4.
    return (((7920.6f - 1805.21f * a) * a - 7996.2f) * a + 3053.3f) * a - 392.1f;
}

float ChaseAcceleration(float a)
{
    return (((307.65f - 78.003f * a) * a - 223.65f) * a + 94.286f) * a - 14.328f;
}

float ChaseBlur(float speed)
{
    // The cap is reached at a speed of 130, since 130 * 0.005 = 0.65.
    return std::min(speed * kBlurPerUnit, kBlurMax);
}

CRaceCamera::CRaceCamera(const std::string& name, float radius, float verticalOffset, float angle)
    : COrbitalCamera(name, radius, verticalOffset, angle, 0.0f)
{
    mDesiredAngle = angle;
}

CRaceCamera::CRaceCamera(std::istream& in) : COrbitalCamera(SDefer{})
{
    mRadius = 1.0f;
    CRaceCamera::ReadFile(in);
    mAngularVelocity = 0.0f;
    // Taken after the read, so a car that has no heading yet leaves the camera at the angle it was
    // loaded with.
    mDesiredAngle = mAngle;
}

CBaseObject* CRaceCamera::Clone()
{
    return new CRaceCamera(*this);
}

void CRaceCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    COrbitalCamera::ReadFile(in);
    SkipToBlockEnd(in);
}

void CRaceCamera::Step(const SCameraInput& input)
{
    CGameObject* target = Target();
    if (!target)
    {
        COrbitalCamera::Step(input);
        return;
    }
    Chase(input, ReadTarget(*target));
}

float CRaceCamera::DesiredAngle(const SRaceTarget& t)
{
    if (!t.hasBody)
        return mDesiredAngle = t.yaw + kPi;
    // The heading is the body's x axis laid flat on the ground. The negated test below also
    // catches a NaN length.
    V3 x = t.orientation * V3(1.0f, 0.0f, 0.0f);
    x.y = 0.0f;
    if (!(std::sqrt(x.LengthSquaredD()) > kVerticalEpsilon))
        return mDesiredAngle;
    x.Normalize();
    float a = MATH::Angle(V3(1.0f, 0.0f, 0.0f), x);
    // The sign comes from z, as the angle to the x axis alone does not tell left from right. An
    // upside-down car, whose up axis points below the horizon, flips it once more.
    if (x.z > 0.0f)
        a = -a;
    const V3 u = t.orientation * V3(0.0f, 1.0f, 0.0f);
    if (u.y < 0.0f)
        a = -a;
    // Half a turn from the car's axis, brought back into range: a = pi/2 gives 3 pi/2, which
    // becomes -pi/2.
    float desired = a + kPi;
    if (desired > kPi)
        desired -= kTwoPi;
    return mDesiredAngle = desired;
}

void CRaceCamera::Chase(const SCameraInput& input, const SRaceTarget& t)
{
    const float dt = static_cast<float>(input.dt);
    // Set before the early return below, so the blur follows the speed even while the view is
    // held.
    if (CGameWorld* world = SERVICES::CurrentGameWorld())
        world->mBlurIntensity = ChaseBlur(std::sqrt(static_cast<float>(t.velocity.LengthSquaredD())));
    // While the car is being set back on its wheels the view holds still.
    if (t.isWorldObject && t.autoRighting == 1.0f)
        return;

    const float e = WrapAngle(mAngle, DesiredAngle(t));
    const float a = std::fabs(e);
    const float sign = Sign(e);
    float w = std::max(0.0f, ChaseSpeed(a)) * sign;
    const float k = std::max(0.0f, ChaseAcceleration(a));
    float W = mAngularVelocity;
    const float r = t.hasBody ? t.yawRate : 0.0f;

    float boost = 1.0f;
    if (a > kFollowYawRateFrom && t.hasBody && r != 0.0f)
    {
        // A car turning the same way faster than the camera sets the target speed and doubles the
        // acceleration. One turning slowly the other way lowers the camera's starting speed to its
        // own.
        if (Sign(r) == sign && std::fabs(r) > std::fabs(W))
        {
            w = r;
            boost = 2.0f;
        }
        else if (Sign(r) == -sign && std::fabs(r) < std::fabs(W))
            W = r;
    }

    const float d = w - W;
    // Close enough to reach the target speed in this update, so W takes it exactly and does not
    // oscillate around it. Otherwise W moves by a limited step: at a = 1 the limit is about 86, so
    // dt = 0.01 adds about 0.86.
    if (std::fabs(d) < k * dt)
        W = w;
    else
        W += boost * dt * Sign(d) * k;

    if (t.hasBody && std::fabs(r) > kSpinLimit)
        W = 0.0f;

    // A swing that would pass the heading this frame lands on it instead.
    if (W != 0.0f && std::fabs(W * dt) >= a && Sign(W) != sign)
    {
        mAngle += e;
        if (t.hasBody)
            W = r;
    }

    // At an error of 0.2 the factor is (0.2 * 2.228) squared, about 0.2. Both polynomials are
    // clamped to 0 there, so this factor is what slows the camera.
    const float slowIn = a < kSlowInBelow ? (e * kSlowInScale) * (e * kSlowInScale) : 1.0f;
    mAngularVelocity = W * slowIn;
    COrbitalCamera::Step(input);
    // The unscaled speed is put back, so the slow-in does not build up from one update to the
    // next.
    mAngularVelocity = W;
}

void SetRacerCameraTarget(CWorldObject* object)
{
    CGameWorld* world = SERVICES::CurrentGameWorld();
    if (!object || !world || !world->mCameras)
        return;
    auto* camera = dynamic_cast<CTrackingCamera*>(world->mCameras->FindChild("RacerCamera"));
    if (!camera)
        return;
    // Must be read before SetTarget replaces it, as the view point moves by the distance between
    // the two cars.
    CGameObject* old = camera->Target();
    camera->SetTarget(object);
    if (old && old != object)
        camera->SetViewPoint(camera->mViewPoint + (object->mPosition - old->mPosition));
}
}
