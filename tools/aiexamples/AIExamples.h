#pragma once
// The AI drivers' training examples, built on a fixed grid so that every
// build writes the same file.
//
// Inputs, as the AI driver computes them each frame: the car's speed over its
// maximum speed, the cosine of the angle between the car's forward axis and
// the direction to its target, and the side term (the vertical component of
// forward x direction). Targets: output 0 above 0.5 accelerates, below
// brakes; output 1 below 0.5 steers left, above steers right.
//
// Left adds angular velocity about +y, which swings the forward axis f
// towards (f.z, 0, -f.x); the side term is the direction's component along
// that same vector, so a positive side term means the target is reached by
// steering left, a negative one by steering right.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace AITOOLS
{
struct SExample
{
    float mSpeed, mCosine, mSide;  // inputs
    float mThrottle, mSteer;       // targets
};

// What a driver should do for one situation.
inline SExample DecideExample(float speed, float cosine, float side)
{
    SExample e{speed, cosine, side, 1.0f, 0.5f};
    if (cosine >= 0.0f)
    {
        // Ahead: steer in proportion to the side term, full lock from a
        // quarter of the way round.
        e.mSteer = 0.5f - 0.5f * std::clamp(side * 4.0f, -1.0f, 1.0f);
    }
    else
    {
        // Behind: full lock towards the nearer side (left when exactly behind),
        // and brake off speed first when going fast so the car turns tighter.
        e.mSteer = side >= 0.0f ? 0.0f : 1.0f;
        if (speed > 0.5f)
            e.mThrottle = 0.0f;
    }
    return e;
}

inline std::vector<SExample> BuildExamples()
{
    const double pi = 3.14159265358979323846;
    std::vector<SExample> examples;
    for (int s = 0; s <= 4; ++s)
    {
        const float speed = s * 0.25f;
        // Full length: target level with the car; shorter: above or below it.
        for (float length : {1.0f, 0.6f})
        {
            for (int a = 0; a < 24; ++a)
            {
                const double angle = a * (2.0 * pi / 24.0);
                const float cosine = static_cast<float>(std::cos(angle)) * length;
                const float side = static_cast<float>(std::sin(angle)) * length;
                // Four decimals keep the file tidy (no 6e-17 for a right angle);
                // adding 0 turns -0 into 0.
                examples.push_back(DecideExample(speed, std::round(cosine * 1e4f) / 1e4f + 0.0f,
                                                 std::round(side * 1e4f) / 1e4f + 0.0f));
            }
        }
    }
    return examples;
}

// The training-data file: header "3 2 1" (three inputs, two outputs, values
// unscaled), then one example per line.
inline void WriteExamples(std::ostream& out)
{
    out << "3 2 1\n";
    for (const SExample& e : BuildExamples())
        out << e.mSpeed << ' ' << e.mCosine << ' ' << e.mSide << ' ' << e.mThrottle << ' ' << e.mSteer << '\n';
}
}
