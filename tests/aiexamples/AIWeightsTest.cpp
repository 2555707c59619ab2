// The shipped AI weights: read as the game reads them, they must drive a car
// to its target with the car controller's steering and pedal conventions.
#include "neural/NeuralNetwork.h"
#include "tools/aiexamples/AIExamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const std::string kAI = std::string(TT_RUNTIME_DIR) + "/data/ai/";

float SettingOf(const std::string& keyword)
{
    std::ifstream in(kAI + "aisettings.txt");
    for (std::string word; in >> word;)
    {
        float value;
        if (word == keyword && in >> value)
            return value;
    }
    ADD_FAILURE() << keyword << " missing from aisettings.txt";
    return 0.0f;
}

struct SVec
{
    float x, z;
};
SVec operator-(SVec a, SVec b) { return {a.x - b.x, a.z - b.z}; }
float Length(SVec v) { return std::sqrt(v.x * v.x + v.z * v.z); }
SVec Normalised(SVec v)
{
    const float l = Length(v);
    return l > 0.0f ? SVec{v.x / l, v.z / l} : SVec{0.0f, 0.0f};
}

struct SControls
{
    bool left = false, right = false, accelerate = false, brake = false;
};

class AIWeightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ifstream in(kAI + "nnweights.txt");
        ASSERT_TRUE(in) << "no trained weights in the runtime tree";
        float inputs = 0, outputs = 0, maxValue = 0;
        ASSERT_TRUE(in >> inputs >> outputs >> maxValue);
        EXPECT_EQ(inputs, SettingOf("INPUTS:"));
        EXPECT_EQ(outputs, SettingOf("OUTPUTS:"));
        std::vector<float> weights;
        for (float w; in >> w;)
            weights.push_back(w);
        ASSERT_EQ(weights.size(), 74u);
        ASSERT_EQ(SettingOf("HIDDENLAYERS:"), 1.0f);
        ASSERT_EQ(SettingOf("NEURONSINHIDDENLAYER:"), 12.0f);
        ASSERT_TRUE(mNet.SetWeights(weights));
        mMaxSpeed = SettingOf("MAXSPEED:");
        mTurnRate = SettingOf("TURNRATE:");
        ASSERT_GT(mMaxSpeed, 0.0f);
    }

    // The AI driver's three inputs and its reading of the two outputs.
    SControls Decide(SVec velocity, SVec forward, SVec position, SVec target)
    {
        const float speed = std::min(Length(velocity), mMaxSpeed);
        const SVec f = Normalised(forward), d = Normalised(target - position);
        const std::vector<float> out =
            mNet.FeedForward({speed / mMaxSpeed, f.x * d.x + f.z * d.z, f.z * d.x - f.x * d.z});
        EXPECT_EQ(out.size(), 2u);
        const float o0 = out[0] - 0.5f, o1 = out[1] - 0.5f;
        SControls c;
        c.left = o1 < -mTurnRate;
        c.right = !c.left && o1 > mTurnRate;
        c.brake = o0 < -mTurnRate;
        c.accelerate = !c.brake && o0 > mTurnRate;
        return c;
    }

    CNeuralNetwork mNet{SNetworkSettings{3, 2, 1, 12, 0.5f}};
    float mMaxSpeed = 1.0f;
    float mTurnRate = 0.0f;
};
}

TEST_F(AIWeightsTest, SteersTowardsTheTargetsSide)
{
    // Facing +z: left swings the nose towards +x (angular velocity about +y).
    const SVec still{0, 0}, ahead{0, 1}, origin{0, 0};
    struct Case
    {
        SVec target;
        bool left, right;
    };
    const Case cases[] = {
        {{100, 100}, true, false},   // ahead on the left-turn side
        {{-100, 100}, false, true},  // ahead on the right-turn side
        {{100, -60}, true, false},   // behind, left-turn side
        {{-100, -60}, false, true},  // behind, right-turn side
        {{0, 100}, false, false},    // dead ahead
    };
    for (const Case& c : cases)
    {
        const SControls k = Decide(still, ahead, origin, c.target);
        EXPECT_EQ(k.left, c.left) << c.target.x << "," << c.target.z;
        EXPECT_EQ(k.right, c.right) << c.target.x << "," << c.target.z;
        EXPECT_TRUE(k.accelerate) << c.target.x << "," << c.target.z;
    }
    // Fast with the target behind: brake to turn.
    EXPECT_TRUE(Decide({0, 190}, ahead, origin, {20, -100}).brake);
}

TEST_F(AIWeightsTest, DrivesACarToTargetsAllRound)
{
    // A level car as the controller moves it: pedals push along the nose,
    // steering adds yaw rate, damping and side drag as the physics apply them.
    const float dt = 0.02f, accel = 200.0f, turnSpeed = 6.0f, sideDrag = 2.0f;
    for (int a = 0; a < 12; ++a)
    {
        const float angle = a * 3.14159265f / 6.0f;
        const SVec target{400.0f * std::sin(angle), 400.0f * std::cos(angle)};
        for (float startSpeed : {0.0f, 150.0f})
        {
            SVec p{0, 0}, v{0, startSpeed}, f{0, 1};
            float yawRate = 0.0f;
            bool reached = false;
            for (int frame = 0; frame < 1500 && !reached; ++frame)
            {
                const SControls c = Decide(v, f, p, target);
                const float push = c.accelerate ? accel * dt : c.brake ? -accel * dt : 0.0f;
                v = {v.x + f.x * push, v.z + f.z * push};
                yawRate += c.left ? turnSpeed * dt : c.right ? -turnSpeed * dt : 0.0f;
                const float speed = Length(v);
                if (speed > 0.0f)
                {
                    const float slip = (f.z * v.x - f.x * v.z) / speed;
                    const float k = 1.0f - slip * slip * sideDrag * dt;
                    v = {v.x * k, v.z * k};
                }
                v = {v.x - v.x * 0.4f * dt, v.z - v.z * 0.4f * dt};
                yawRate -= yawRate * 2.5f * dt;
                f = Normalised({f.x + dt * yawRate * f.z, f.z - dt * yawRate * f.x});
                p = {p.x + v.x * dt, p.z + v.z * dt};
                reached = Length(target - p) < 30.0f;
            }
            EXPECT_TRUE(reached) << "target at " << a * 30 << " degrees, start speed " << startSpeed;
        }
    }
}

TEST(AIExamples, TargetsFollowTheSideAndTheDirection)
{
    struct Case
    {
        float speed, cosine, side, throttle, steer;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 0.5f},      // dead ahead: straight on
        {0.5f, 0.7f, 0.7f, 1.0f, 0.0f},      // left-turn side
        {0.5f, 0.7f, -0.7f, 1.0f, 1.0f},     // right-turn side
        {0.0f, 0.99f, 0.1f, 1.0f, 0.3f},     // slightly left: part lock
        {1.0f, -1.0f, 0.0f, 0.0f, 0.0f},     // behind, fast: brake and turn
        {0.25f, -0.7f, -0.7f, 1.0f, 1.0f},   // behind, slow: drive round
    };
    for (const Case& c : cases)
    {
        const AITOOLS::SExample e = AITOOLS::DecideExample(c.speed, c.cosine, c.side);
        EXPECT_FLOAT_EQ(e.mThrottle, c.throttle) << c.cosine << " " << c.side;
        EXPECT_FLOAT_EQ(e.mSteer, c.steer) << c.cosine << " " << c.side;
    }
    const std::vector<AITOOLS::SExample> all = AITOOLS::BuildExamples();
    EXPECT_EQ(all.size(), 240u);
    for (const AITOOLS::SExample& e : all)
    {
        EXPECT_LE(e.mCosine * e.mCosine + e.mSide * e.mSide, 1.001f);
        EXPECT_GE(e.mSpeed, 0.0f);
        EXPECT_LE(e.mSpeed, 1.0f);
    }
}
