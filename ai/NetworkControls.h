#pragma once
// What the AI driver feeds its network and how it reads the answer. Pure
// functions of the car's state, so the rules can be checked without a level.
#include "core/math/Vector.h"

#include <array>
#include <vector>

namespace INPUT
{
class CInput;
}

namespace AI
{
// The three network inputs: speed over the maximum speed (the speed capped
// at the maximum first), the cosine between the car's forward axis and the
// direction to the target point, and the vertical component of
// forward x direction (positive: the target lies to the car's left). A zero
// forward axis or a target at the car's position gives a zero direction.
// `maxSpeed` must be above 0 (the settings reader makes sure of it).
std::array<float, 3> ComputeInputs(const MATH::SVector3<float>& velocity, const MATH::SVector3<float>& forward,
                                   const MATH::SVector3<float>& position, const MATH::SVector3<float>& target,
                                   float maxSpeed);

// Clears every control, then reads the first two outputs centred on 0.5:
// output 1 below -turnRate steers left, above +turnRate right; output 0
// below -turnRate brakes, above +turnRate accelerates (strict comparisons).
// With fewer than two outputs only the clearing happens (false): the car
// coasts and obstacle avoidance still acts.
bool ApplyOutputs(const std::vector<float>& outputs, float turnRate, INPUT::CInput& controls);
}
