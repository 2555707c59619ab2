/*
 * Holds loop turns to a shortest length by sleeping until the clock agrees.
 */
#include "platform/base/FramePacer.h"

#include "platform/base/Clock.h"

#include <chrono>
#include <thread>

namespace PLATFORM
{
CFramePacer::CFramePacer(double shortestTurn, Sleep sleep)
    : mShortest(shortestTurn), mSleep(std::move(sleep))
{
    if (!mSleep)
        mSleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
}

void CFramePacer::Pace()
{
    IClock& clock = GetClock();
    // The first call has no earlier turn to measure, so it returns without waiting.
    if (mStarted)
    {
        // A sleep may end early (a signal) or late; only the clock decides.
        for (double left = mShortest - (clock.Seconds() - mLast); left > 0.0;
             left = mShortest - (clock.Seconds() - mLast))
            mSleep(left);
    }
    mStarted = true;
    // Read after the wait, so an overlong turn is not made up later.
    mLast = clock.Seconds();
}
}
