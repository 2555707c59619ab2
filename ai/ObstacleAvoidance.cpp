/*
 * Looks around the car with line probes and overrides its controls where something is near.
 * ReadProbes fills an SFeelers record, which the braking, steering and firing rules then only
 * read, grading each hit by its fraction along the probe. CStuckCheck works apart from the probes,
 * on position and time alone.
 */
#include "ai/ObstacleAvoidance.h"

#include "core/GameObject.h"
#include "core/IDManager.h"
#include "input/Input.h"
#include "physics/PhysicsEngine.h"

#include <algorithm>

namespace AI
{
namespace
{
// Which way each probe pushes the steering sum, in the order the sum is
// taken; the probe straight ahead only brakes.
struct SSteeringTerm
{
    EProbe probe;
    float sign;
};
constexpr SSteeringTerm SteeringTerms[] = {
    {PROBE_RIGHT, -1.0f},    {PROBE_FRONT_RIGHT, -1.0f}, {PROBE_FRONT_LEFT, 1.0f},
    {PROBE_LEFT, 1.0f},      {PROBE_AHEAD_RIGHT, -1.0f}, {PROBE_AHEAD_LEFT, 1.0f},
};

constexpr double StuckCheckInterval = 1.0;
constexpr double StuckBrakeTime = 0.5;
constexpr double StuckDistanceSquared = 1.0;

float NearGrade(const SFeelers& feelers, int probe)
{
    return NearSet.Membership(feelers.mFractions[probe]);
}

void BrakeOnly(INPUT::CInput& controls)
{
    controls.Reset();
    controls.mControls[INPUT::CONTROL_BRAKE] = 1;
}
}

float ProbeLength(float speed, float radius)
{
    // At speed 10 with radius 2 the length is max(10, 18) = 18, so a slow car still looks well
    // beyond its own body.
    return std::max(speed, 9.0f * radius);
}

std::array<MATH::SVector3<float>, ProbeCount> ProbeEnds(const MATH::SVector3<float>& P,
                                                        const MATH::SVector3<float>& c0,
                                                        const MATH::SVector3<float>& c2, float L, float r)
{
    // The order must match EProbe, since the readings are indexed by it. The three ahead probes
    // reach about twice as far, so the same fraction there means about twice the distance.
    return {
        P - c0 * L,
        P + (c0 * -0.7f + c2 * 0.7f) * L,
        P + c2 * (2.0f * L),
        P + (c0 * 0.7f + c2 * 0.7f) * L,
        P + c0 * L,
        P + c2 * (2.0f * L) - c0 * r,
        P + c2 * (2.0f * L) + c0 * r,
    };
}

void ReadProbes(const PHYSICS::CPhysicsEngine& physics, const MATH::SVector3<float>& P,
                const std::array<MATH::SVector3<float>, ProbeCount>& ends, SFeelers& feelers)
{
    for (int i = 0; i < ProbeCount; ++i)
    {
        MATH::SLineSegment3D segment;
        segment.start = P;
        segment.end = ends[i];
        CGameObject* hit = nullptr;
        float fraction = 0.0f;
        feelers.mHits[i] = physics.QuerySegment(segment, &fraction, &hit);
        // A miss is forced to 0 whatever the query left in fraction, because WantsToFire grades
        // its probes without looking at mHits.
        feelers.mFractions[i] = feelers.mHits[i] ? fraction : 0.0f;
        feelers.mHitIDs[i] = hit ? ID::GetIDFromName(hit->mName) : 0;
    }
}

float SteeringSum(const SFeelers& feelers)
{
    float sum = 0.0f;
    for (const SSteeringTerm& term : SteeringTerms)
        if (feelers.mHits[term.probe])
            sum += term.sign * NearGrade(feelers, term.probe);
    return sum;
}

void AvoidWithFeelers(const SFeelers& feelers, INPUT::CInput& controls)
{
    // The grade passes 0.5 below a fraction of 0.29, as (0.33 - 0.29) / 0.08 = 0.5. Braking comes
    // before steering because BrakeOnly clears the controls; a steering flag set below then acts
    // along with the brake.
    if (feelers.mHits[PROBE_AHEAD] && IsTrue(NearGrade(feelers, PROBE_AHEAD), true))
        BrakeOnly(controls);
    const float sum = SteeringSum(feelers);
    // A grade of 1 on the right probe and 0.6 on the left give -0.4, so the steering already in
    // the controls stays.
    if (sum < -0.5f)
    {
        controls.mControls[INPUT::CONTROL_LEFT] = 1;
        controls.mControls[INPUT::CONTROL_RIGHT] = 0;
    }
    else if (sum > 0.5f)
    {
        controls.mControls[INPUT::CONTROL_LEFT] = 0;
        controls.mControls[INPUT::CONTROL_RIGHT] = 1;
    }
}

bool WantsToFire(const SFeelers& feelers)
{
    float sum = 0.0f;
    // The table serves only as a list of probes here; the signs are left out so that near things
    // on both sides cannot cancel.
    for (const SSteeringTerm& term : SteeringTerms)
        sum += NearGrade(feelers, term.probe);
    return sum > 0.0f;
}

bool CStuckCheck::Check(const MATH::SVector3<float>& position, double dt, INPUT::CInput& controls)
{
    mClock += dt;
    if (!mStuck)
    {
        if (mClock < StuckCheckInterval)
            return false;
        mClock = 0.0;
        // mLastPosition changes only when the car has moved far enough, so slow travel adds up
        // over several checks.
        if ((position - mLastPosition).LengthSquaredD() >= StuckDistanceSquared)
        {
            mLastPosition = position;
            return false;
        }
        mStuck = true;
        BrakeOnly(controls);
        return true;
    }
    // The brake is also set on the frame that ends the half second, but that frame returns false,
    // so the caller's probe rules run on top of it.
    BrakeOnly(controls);
    if (mClock < StuckBrakeTime)
        return true;
    mClock = 0.0;
    mStuck = false;
    return false;
}
}
