/*
 * Steps one atomic state shared by the threads that draw from it.
 */
#include "platform/base/Random.h"

#include <atomic>

namespace PLATFORM
{
namespace
{
std::atomic<std::uint32_t> sState{1};
}

void Srand(std::uint32_t seed)
{
    sState.store(seed, std::memory_order_relaxed);
}

int Rand()
{
    std::uint32_t s = sState.load(std::memory_order_relaxed);
    std::uint32_t next;
    // A failed exchange reloads s, so next is computed afresh and no step is used twice. Seed 1
    // gives state 2745024 and returns 41.
    do
    {
        next = s * 214013u + 2531011u;
    } while (!sState.compare_exchange_weak(s, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}
}
