#pragma once

namespace AI
{
// A trapezoidal fuzzy set (a, b, c, d): membership rises from a to b, is 1
// from b to c and falls to d. The tests run in the order below, so a point
// where a = b has membership 0 there and a point where c = d membership 1.
struct SFuzzySet
{
    float a = 0.0f, b = 0.33f, c = 0.66f, d = 1.0f;

    float Membership(float x) const
    {
        if (x <= a)
            return 0.0f;
        if (b <= x && x <= c)
            return 1.0f;
        if (x < b)
            return (x - a) / (b - a);
        if (x < d)
            return (d - x) / (d - c);
        return 0.0f;
    }
};

// The probe grades: only "near" drives the rules; the others describe the
// readings for the console listing.
inline constexpr SFuzzySet NearSet{0.0f, 0.0f, 0.25f, 0.33f};
inline constexpr SFuzzySet MediumSet{0.25f, 0.33f, 0.66f, 0.75f};
inline constexpr SFuzzySet FarSet{0.66f, 0.75f, 1.0f, 1.0f};

// The fuzzy truth of a grade taken as a crisp answer.
inline bool IsTrue(float x, bool b) { return (x > 0.5f) == b; }
}
