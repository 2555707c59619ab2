#include "core/math/Random.h"

#include "platform/base/Random.h"

#include <cstdint>

namespace MATH
{
namespace
{
constexpr float InvRange = 1.0f / 32768.0f;
}

float RandomUnit()
{
    return static_cast<float>(PLATFORM::Rand()) * InvRange;
}

int RandomInt(int lo, int hi)
{
    if (hi < lo)
        return lo;
    // Widened so that a span covering most of int does not overflow.
    const std::int64_t span = std::int64_t(hi) - lo + 1;
    return static_cast<int>(lo + PLATFORM::Rand() % span);
}

float RandomSigned()
{
    return (static_cast<float>(PLATFORM::Rand()) * InvRange - 0.5f) * 2.0f;
}
}
