#pragma once
// Checked conversions of values that arrive from outside (a file, a console
// line, a flag set by either). Casting a float that is not finite or lies
// outside the int range is undefined behaviour, not a large number, so every
// reader that needs an int from such a value goes through here.
#include <optional>

namespace MATH
{
// The value truncated toward zero when it is finite and lies within
// lo..hi (compared before truncating, so -0.5 is below a range from 0);
// nothing otherwise.
inline std::optional<int> CheckedInt(double value, int lo, int hi)
{
    if (!(value >= static_cast<double>(lo) && value <= static_cast<double>(hi)))
        return std::nullopt; // NaN fails both comparisons
    return static_cast<int>(value);
}

// As CheckedInt, with the fallback for a value that does not convert.
inline int CheckedIntOr(double value, int lo, int hi, int fallback)
{
    return CheckedInt(value, lo, hi).value_or(fallback);
}
}
