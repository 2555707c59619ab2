/*
 * Translates between the car's motion and the network: ComputeInputs scales speed and heading into
 * three numbers, and ApplyOutputs turns the answer into control flags. It clears the flags on each
 * call, so rules that override the network must write after it.
 */
#include "ai/NetworkControls.h"

#include "input/Input.h"

#include <algorithm>
#include <cmath>

namespace AI
{
namespace
{
MATH::SVector3<float> UnitOrZero(MATH::SVector3<float> v)
{
    const float length = v.Length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return MATH::SVector3<float>(0.0f, 0.0f, 0.0f);
    return v / length;
}
}

std::array<float, 3> ComputeInputs(const MATH::SVector3<float>& velocity, const MATH::SVector3<float>& forward,
                                   const MATH::SVector3<float>& position, const MATH::SVector3<float>& target,
                                   float maxSpeed)
{
    const float speed = std::min(velocity.Length(), maxSpeed);
    const MATH::SVector3<float> f = UnitOrZero(forward);
    const MATH::SVector3<float> d = UnitOrZero(target - position);
    // Facing (0, 0, 1) at speed 50 of 200 with the target along +x gives 0.25, 0 and 1.
    return {speed / maxSpeed, f.x * d.x + f.y * d.y + f.z * d.z, f.z * d.x - f.x * d.z};
}

bool ApplyOutputs(const std::vector<float>& outputs, float turnRate, INPUT::CInput& controls)
{
    controls.Reset();
    if (outputs.size() < 2)
        return false;
    const float throttle = outputs[0] - 0.5f;
    const float steer = outputs[1] - 0.5f;
    // With a turnRate of 0.05, an output of 0.44 lies 0.06 below centre and steers left, while
    // 0.52 stays in the dead zone and sets neither flag.
    if (steer < -turnRate)
        controls.mControls[INPUT::CONTROL_LEFT] = 1;
    else if (steer > turnRate)
        controls.mControls[INPUT::CONTROL_RIGHT] = 1;
    if (throttle < -turnRate)
        controls.mControls[INPUT::CONTROL_BRAKE] = 1;
    else if (throttle > turnRate)
        controls.mControls[INPUT::CONTROL_ACCELERATE] = 1;
    return true;
}
}
