/*
 * Checks the rules that override the network near walls: fuzzy sets grade how close a probe's hit
 * is, the grades decide steering, braking and firing, and a separate timer makes a car that hardly
 * moves brake. A hit is given as a fraction of the probe's length, 0 at its start. The flags the
 * network chose go in first and the rules amend them in place, so each row of the rule table
 * states both.
 */
#include "ai/ObstacleAvoidance.h"
#include "input/Input.h"

#include <gtest/gtest.h>

using V = MATH::SVector3<float>;

namespace
{
// Feelers with the given probes hit at the given fractions.
AI::SFeelers Feelers(std::initializer_list<std::pair<int, float>> hits)
{
    AI::SFeelers f;
    for (auto [probe, fraction] : hits)
    {
        f.mHits[probe] = true;
        f.mFractions[probe] = fraction;
    }
    return f;
}

struct SFlags
{
    bool left, right, accelerate, brake;
};

SFlags Flags(const INPUT::CInput& c)
{
    return {c.mControls[INPUT::CONTROL_LEFT] != 0, c.mControls[INPUT::CONTROL_RIGHT] != 0,
            c.mControls[INPUT::CONTROL_ACCELERATE] != 0, c.mControls[INPUT::CONTROL_BRAKE] != 0};
}
}

TEST(FuzzySet, TrapezoidMembershipIncludingTheDegenerateEdges)
{
    struct Case
    {
        AI::SFuzzySet set;
        float x, m;
    };
    // Near and medium cross at 0.29 with 0.5 each. The near points fit a falling edge from 0.25 to
    // 0.33, where (0.33 - 0.29) / 0.08 = 0.5. Where two corners coincide a slope would divide by
    // zero, so the rows at 0 and 1 pin the value there.
    const Case cases[] = {
        {AI::NearSet, 0.0f, 0.0f},  // a = b: 0 at the edge
        {AI::NearSet, 0.1f, 1.0f},  {AI::NearSet, 0.25f, 1.0f}, {AI::NearSet, 0.29f, 0.5f},
        {AI::NearSet, 0.33f, 0.0f}, {AI::NearSet, 0.75f, 0.0f},
        {AI::MediumSet, 0.29f, 0.5f}, {AI::MediumSet, 0.5f, 1.0f}, {AI::MediumSet, 0.705f, 0.5f},
        {AI::FarSet, 1.0f, 1.0f},   // c = d: 1 at the edge
        {AI::FarSet, 0.7f, 0.4444444f}, {AI::FarSet, 0.5f, 0.0f},
        {AI::SFuzzySet{}, 0.165f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.set.Membership(c.x), c.m, 1e-5) << c.x;
}

TEST(ObstacleRules, SteeringBrakingAndFiringOverTheProbeTable)
{
    struct Case
    {
        const char* what;
        AI::SFeelers feelers;
        SFlags network;  // what the network chose
        SFlags result;
        bool fire;
    };
    using namespace AI;
    // A near hit on one side steers to the other, and equal hits leave the network's steering
    // alone. Braking clears steering and throttle first, after which the sides may still steer.
    // Firing follows the side probes, not the one straight ahead: a hit at 0.3 is enough to fire
    // but, being less than half near, not to steer.
    const Case cases[] = {
        {"wall near on the right", Feelers({{PROBE_RIGHT, 0.2f}}), {false, true, true, false}, {true, false, true, false}, true},
        {"wall near on the left", Feelers({{PROBE_LEFT, 0.2f}}), {true, false, true, false}, {false, true, true, false}, true},
        {"both sides cancel", Feelers({{PROBE_RIGHT, 0.2f}, {PROBE_LEFT, 0.2f}}), {false, true, true, false}, {false, true, true, false}, true},
        {"less than half near on one side keeps the network's steering", Feelers({{PROBE_FRONT_RIGHT, 0.3f}}), {false, true, true, false}, {false, true, true, false}, true},
        {"far ahead: no braking", Feelers({{PROBE_AHEAD, 0.75f}}), {false, false, true, false}, {false, false, true, false}, false},
        {"near ahead: brake only", Feelers({{PROBE_AHEAD, 0.25f}}), {true, false, true, false}, {false, false, false, true}, false},
        {"near ahead and right: brake, then steer left", Feelers({{PROBE_AHEAD, 0.1f}, {PROBE_AHEAD_RIGHT, 0.1f}}), {false, true, true, false}, {true, false, false, true}, true},
        {"a hit at the start counts nothing", Feelers({{PROBE_RIGHT, 0.0f}, {PROBE_AHEAD, 0.0f}}), {false, true, true, false}, {false, true, true, false}, false},
        {"offset probes steer too", Feelers({{PROBE_AHEAD_LEFT, 0.2f}, {PROBE_FRONT_LEFT, 0.3f}}), {true, false, true, false}, {false, true, true, false}, true},
        {"nothing hit", Feelers({}), {true, false, false, true}, {true, false, false, true}, false},
    };
    for (const Case& c : cases)
    {
        INPUT::CVirtualInput controls("AIInput");
        controls.mControls[INPUT::CONTROL_LEFT] = c.network.left;
        controls.mControls[INPUT::CONTROL_RIGHT] = c.network.right;
        controls.mControls[INPUT::CONTROL_ACCELERATE] = c.network.accelerate;
        controls.mControls[INPUT::CONTROL_BRAKE] = c.network.brake;
        AI::AvoidWithFeelers(c.feelers, controls);
        const SFlags f = Flags(controls);
        EXPECT_EQ(f.left, c.result.left) << c.what;
        EXPECT_EQ(f.right, c.result.right) << c.what;
        EXPECT_EQ(f.accelerate, c.result.accelerate) << c.what;
        EXPECT_EQ(f.brake, c.result.brake) << c.what;
        EXPECT_EQ(AI::WantsToFire(c.feelers), c.fire) << c.what;
    }
}

TEST(ObstacleProbes, EndPointsFollowTheCarsAxes)
{
    // A car at (10, 0, 20) facing +x: its left axis is -z.
    const V P(10, 0, 20), left(0, 0, -1), forward(1, 0, 0);
    const float r = 2.0f, L = AI::ProbeLength(5.0f, r);
    EXPECT_FLOAT_EQ(L, 18.0f);
    EXPECT_FLOAT_EQ(AI::ProbeLength(40.0f, r), 40.0f);
    const auto e = AI::ProbeEnds(P, left, forward, L, r);
    // In probe order: right, front right, ahead, front left, left, then two parallel to ahead, one
    // radius of 2 to either side. The ahead probes reach twice the length, 36; the diagonals use
    // 0.7 on both axes, 12.6 each, for about 17.8.
    const V expected[] = {P + V(0, 0, 18), P + V(0.7f * 18, 0, 0.7f * 18), P + V(36, 0, 0),
                          P + V(0.7f * 18, 0, -0.7f * 18), P + V(0, 0, -18), P + V(36, 0, 2), P + V(36, 0, -2)};
    for (int i = 0; i < AI::ProbeCount; ++i)
    {
        EXPECT_NEAR(e[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(e[i].z, expected[i].z, 1e-4) << i;
    }
}

TEST(StuckCheck, ACarThatMovedTooLittleInASecondBrakesForHalfASecond)
{
    AI::CStuckCheck check;
    INPUT::CVirtualInput controls("AIInput");
    V p(50, 0, 50);
    // The first second compares with the start of the clock and moves on.
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(check.Check(p, 0.025, controls));
    // Forty steps of 0.025 may add up to just under 1, so the 41st call makes sure the first
    // second is over.
    EXPECT_FALSE(check.Check(p, 0.025, controls)) << "moved from the origin";
    // 0.9 units in the next second: stuck.
    p.x += 0.9f;
    bool stuck = false;
    int frames = 0;
    while (!stuck && frames < 100)
    {
        // Set again each frame, as a network would, so the check has to clear it itself.
        controls.mControls[INPUT::CONTROL_ACCELERATE] = 1;
        stuck = check.Check(p, 0.025, controls);
        ++frames;
    }
    ASSERT_TRUE(stuck);
    EXPECT_EQ(Flags(controls).brake, true);
    EXPECT_EQ(Flags(controls).accelerate, false);
    // Starts at 1 because the frame that found the car stuck already braked. Half a second is 20
    // frames, and the tolerance of 0.03 allows one more or less.
    int braking = 1;
    while (check.Check(p, 0.025, controls))
    {
        EXPECT_TRUE(Flags(controls).brake);
        ++braking;
    }
    EXPECT_NEAR(braking * 0.025, 0.5, 0.03);
    EXPECT_FALSE(check.IsStuck());
    // Moving a unit a second is not stuck.
    for (int i = 0; i < 100; ++i)
    {
        // 0.05 per frame is 2 units in 40 frames, and 100 frames run past two full seconds.
        p.z += 0.05f;
        EXPECT_FALSE(check.Check(p, 0.025, controls)) << i;
    }
}
