#pragma once
#include <cstdint>

namespace PLATFORM
{
// The game's random generator: the C runtime's 15-bit sequence
// (s = s * 214013 + 2531011, value (s >> 16) & 0x7FFF), so that every
// platform draws the same numbers from the same seed. The start seed is 1.
constexpr int RAND_MAX_15 = 0x7FFF;

void Srand(std::uint32_t seed);
int Rand();
}
