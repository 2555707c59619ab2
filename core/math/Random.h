#pragma once

// Random numbers over the game's 15-bit generator (PLATFORM::Rand), so the
// ranges below hold on every platform.
namespace MATH
{
// [0, 1)
float RandomUnit();
// [lo, hi]; lo when hi < lo.
int RandomInt(int lo, int hi);
// [-1, 1)
float RandomSigned();
}
