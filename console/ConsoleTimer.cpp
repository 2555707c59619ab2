/*
 * Turns readings of the process clock into a frame time and a running total, both of which change
 * only in Update().
 */
#include "console/ConsoleTimer.h"

#include "platform/base/Clock.h"

namespace CONSOLE
{
CConsoleTimer::CConsoleTimer() = default;

void CConsoleTimer::Update()
{
    const double now = PLATFORM::GetClock().Seconds();
    if (mUpdates == 0)
        mFrame = 0.0;
    else
        mFrame = now > mLast ? now - mLast : 0.0; // a clock never runs backwards for us
    mTotal += mFrame;
    mLast = now;
    ++mUpdates;
}
}
