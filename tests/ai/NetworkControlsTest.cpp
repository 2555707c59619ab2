/*
 * Covers the two ends of the AI network: turning a car's motion and target into three inputs, and
 * turning the network's outputs into control flags. Both run as tables, with rows at limits such
 * as a zero vector or an output exactly at the turn rate.
 */
#include "ai/NetworkControls.h"
#include "input/Input.h"

#include <gtest/gtest.h>

#include <cmath>

using V = MATH::SVector3<float>;

TEST(NetworkInputs, SpeedAndHeadingTowardsTheTarget)
{
    struct Case
    {
        V velocity, forward, position, target;
        float speed, cosine, side;
    };
    const float h = std::sqrt(0.5f);
    // Speed is divided by the maximum of 200 and capped: 100 gives 0.5, 500 gives 1. A forward
    // axis of length 2 still gives a side of 1, so lengths are divided out; a zero length must
    // give 0, not NaN. Towards (-1, 0, 1) the distance is the root of 2, hence 0.7071 and -0.7071.
    const Case cases[] = {
        {V(0, 0, 0), V(0, 0, 1), V(0, 0, 0), V(0, 0, 10), 0.0f, 1.0f, 0.0f},      // standing, target ahead
        {V(0, 0, 100), V(0, 0, 1), V(0, 0, 0), V(0, 0, -10), 0.5f, -1.0f, 0.0f},  // target behind
        {V(0, 0, 500), V(0, 0, 2), V(0, 0, 0), V(10, 0, 0), 1.0f, 0.0f, 1.0f},    // capped speed; target at +x
        {V(0, 0, 50), V(0, 0, 1), V(5, 0, 5), V(5, 0, 5) + V(-1, 0, 1), 0.25f, h, -h},
        {V(0, 0, 0), V(0, 0, 1), V(3, 1, 3), V(3, 1, 3), 0.0f, 0.0f, 0.0f},       // at the target
        {V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(1, 0, 0), 0.0f, 0.0f, 0.0f},       // no forward axis
    };
    for (const Case& c : cases)
    {
        const auto in = AI::ComputeInputs(c.velocity, c.forward, c.position, c.target, 200.0f);
        EXPECT_NEAR(in[0], c.speed, 1e-6) << c.target.x << "," << c.target.z;
        EXPECT_NEAR(in[1], c.cosine, 1e-6) << c.target.x << "," << c.target.z;
        EXPECT_NEAR(in[2], c.side, 1e-6) << c.target.x << "," << c.target.z;
    }
}

TEST(NetworkOutputs, CentredOutputsBeyondTheTurnRateSetOneFlagPerAxis)
{
    struct Case
    {
        float out0, out1, turnRate;
        bool accelerate, brake, left, right;
    };
    const float eps = std::ldexp(1.0f, -23);
    // The distance from 0.5 counts: 0.8 - 0.5 = 0.3 is above 0.1, so the car accelerates, while
    // 0.55 stays within it. 0.625 and 0.125 are exact in binary, so that row really tests
    // equality.
    const Case cases[] = {
        {0.8f, 0.3f, 0.1f, true, false, true, false},
        {0.2f, 0.7f, 0.1f, false, true, false, true},
        {0.625f, 0.375f, 0.125f, false, false, false, false},  // exactly the turn rate: nothing
        {0.55f, 0.45f, 0.1f, false, false, false, false},
        {0.5f + 4 * eps, 0.5f - 4 * eps, eps, true, false, true, false},
        {0.5f, 0.5f, eps, false, false, false, false},
        {0.9f, 0.9f, 0.05f, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        INPUT::CVirtualInput controls("AIInput");
        controls.mControls[INPUT::CONTROL_FIRE_PAINT] = 1;  // last frame's flags go
        EXPECT_TRUE(AI::ApplyOutputs({c.out0, c.out1}, c.turnRate, controls));
        EXPECT_EQ(controls.mControls[INPUT::CONTROL_ACCELERATE], c.accelerate) << c.out0;
        EXPECT_EQ(controls.mControls[INPUT::CONTROL_BRAKE], c.brake) << c.out0;
        EXPECT_EQ(controls.mControls[INPUT::CONTROL_LEFT], c.left) << c.out1;
        EXPECT_EQ(controls.mControls[INPUT::CONTROL_RIGHT], c.right) << c.out1;
        EXPECT_EQ(controls.mControls[INPUT::CONTROL_FIRE_PAINT], 0);
    }
}

TEST(NetworkOutputs, FewerThanTwoOutputsAreNotReadAndLeaveTheCarCoasting)
{
    for (const std::vector<float>& outputs : {std::vector<float>{}, std::vector<float>{0.9f}})
    {
        INPUT::CVirtualInput controls("AIInput");
        // Preset so that the zeros below prove the flags are cleared even when the outputs are
        // refused.
        controls.mControls[INPUT::CONTROL_ACCELERATE] = 1;
        EXPECT_FALSE(AI::ApplyOutputs(outputs, 0.05f, controls));
        for (std::uint8_t flag : controls.mControls)
            EXPECT_EQ(flag, 0);
    }
}
