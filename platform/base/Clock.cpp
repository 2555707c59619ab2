/*
 * Hands out the process-wide clock through an atomic pointer, where null stands for the built-in
 * steady clock.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>

namespace PLATFORM
{
namespace
{
CSteadyClock sSteady;
std::atomic<IClock*> sClock{nullptr};
}

double CSteadyClock::Seconds() const
{
    using namespace std::chrono;
    // Fixed by the first call, so seconds count from then.
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

IClock& GetClock()
{
    IClock* c = sClock.load();
    return c ? *c : sSteady;
}

void SetClock(IClock* clock)
{
    sClock.store(clock);
}
}
