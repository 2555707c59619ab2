#pragma once
// Values that arrive from a file or a console line as floats and are used as
// integers. Casting a float that is not finite, or lies beyond the int
// range, is undefined, so such a value is checked before it is converted.
#include <cmath>

namespace MATH
{
// The value truncated towards zero, when it is finite and the truncated
// value lies within [low, high]; false (and `out` untouched) otherwise.
inline bool ToIntInRange(double value, int low, int high, int& out)
{
    if (!std::isfinite(value))
        return false;
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(low) || truncated > static_cast<double>(high))
        return false;
    out = static_cast<int>(truncated);
    return true;
}
}
