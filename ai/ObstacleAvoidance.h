#pragma once
// The AI driver's seven line probes and the fuzzy rules over them: brake for
// something near straight ahead, steer away from things near at the sides,
// fire paint whenever anything is near on a side or offset probe, and free a
// car that has not moved for a second by braking for half a second.
#include "ai/FuzzySet.h"
#include "core/math/Vector.h"

#include <array>
#include <cstdint>

class CGameObject;

namespace INPUT
{
class CInput;
}
namespace PHYSICS
{
class CPhysicsEngine;
}

namespace AI
{
inline constexpr int ProbeCount = 7;

// Probe indices, named by where they look from the driver's seat.
enum EProbe : int
{
    PROBE_RIGHT = 0,
    PROBE_FRONT_RIGHT = 1,
    PROBE_AHEAD = 2,
    PROBE_FRONT_LEFT = 3,
    PROBE_LEFT = 4,
    PROBE_AHEAD_RIGHT = 5,
    PROBE_AHEAD_LEFT = 6,
};

// The last reading of every probe. A probe that hit nothing reads fraction
// 0, which every rule grades as nothing near. The hit objects are only
// reported for this frame's listing, never kept as targets.
struct SFeelers
{
    std::array<float, ProbeCount> mFractions{};
    std::array<bool, ProbeCount> mHits{};
    std::array<std::uint32_t, ProbeCount> mHitIDs{};  // id in the hit object's name, 0 for none
};

// The probes' end points from the car position P, its left axis c0 (the
// body's first column), its forward axis c2 (third column), the probe
// length L = max(speed, 9 r) and the body's bounding radius r.
std::array<MATH::SVector3<float>, ProbeCount> ProbeEnds(const MATH::SVector3<float>& P,
                                                        const MATH::SVector3<float>& c0,
                                                        const MATH::SVector3<float>& c2, float L, float r);
float ProbeLength(float speed, float radius);

// Asks the physics engine along each probe. The car's own body is never
// reported: every probe starts inside its bounding sphere.
void ReadProbes(const PHYSICS::CPhysicsEngine& physics, const MATH::SVector3<float>& P,
                const std::array<MATH::SVector3<float>, ProbeCount>& ends, SFeelers& feelers);

// Steering sum: probes on the right subtract their near grade, probes on
// the left add it.
float SteeringSum(const SFeelers& feelers);
// Overrides the network's controls: near ahead clears them and brakes; a
// steering sum below -0.5 steers left, above 0.5 right.
void AvoidWithFeelers(const SFeelers& feelers, INPUT::CInput& controls);
// True when anything is near on the six probes other than straight ahead.
bool WantsToFire(const SFeelers& feelers);

// Frees a car that stopped moving: every second the car's position is
// compared with the one a second before; under 1 unit of travel it brakes
// (every other control cleared) for half a second. The clock is the AI's
// own, advanced by the frame time.
class CStuckCheck
{
public:
    // True while the car is being freed (controls then hold brake only).
    bool Check(const MATH::SVector3<float>& position, double dt, INPUT::CInput& controls);
    bool IsStuck() const { return mStuck; }

private:
    double mClock = 0.0;
    bool mStuck = false;
    MATH::SVector3<float> mLastPosition{0.0f, 0.0f, 0.0f};
};
}
