#include "gameplay/RoundRules.h"

namespace BEHAVIOR
{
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
