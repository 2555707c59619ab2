#include "gameplay/RoundRules.h"

namespace BEHAVIOR
{
namespace
{
// NaN fails every comparison, and so every range.
bool Below(float value, float limit)
{
    return value >= 0.0f && value < limit;
}
}

bool IsRoundClock(const SRoundClock& clock)
{
    return clock.minutes >= 0.0f && clock.minutes <= MAX_ROUND_MINUTES && Below(clock.seconds, 60.0f) &&
           Below(clock.milliseconds, 1000.0f);
}

bool CountDown(SRoundClock& clock, double dt)
{
    float ms = clock.milliseconds - static_cast<float>(dt * 1000.0);
    float s = clock.seconds;
    float m = clock.minutes;
    // A wrap starts the next unit afresh: what fell below 0 is dropped.
    if (ms < 0.0f)
    {
        ms = 999.0f;
        s -= 1.0f;
    }
    if (s < 0.0f)
    {
        s = 59.0f;
        m -= 1.0f;
    }
    if (m <= -1.0f)
        return false;
    clock.milliseconds = ms;
    clock.seconds = s;
    clock.minutes = m;
    return true;
}

bool CountDownFor(SRoundClock& clock, double seconds, double frame)
{
    if (!(frame > 0.0))
        return true;
    // What sums of frame times leave over by rounding is no frame of its own.
    const double slack = frame * 1e-6;
    while (seconds > slack)
    {
        const double dt = seconds > frame - slack ? frame : seconds;
        if (!CountDown(clock, dt))
            return false;
        seconds -= dt;
    }
    return true;
}

bool StepRaceEndDelay(double& delay, double dt, bool decided)
{
    if (!decided)
    {
        delay = 0.0;
        return false;
    }
    delay += dt;
    if (delay < RACE_END_DELAY)
        return false;
    delay = 0.0;
    return true;
}
}
