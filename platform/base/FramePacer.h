#pragma once
#include <functional>

namespace PLATFORM
{
// Keeps the turns of a loop from running shorter than a given length: each
// call to Pace waits until that long has passed since the previous call
// returned. The time is read from the process-wide clock (GetClock), so a
// test that installs a manual clock passes a sleep that advances it.
class CFramePacer
{
public:
    using Sleep = std::function<void(double seconds)>;

    explicit CFramePacer(double shortestTurn, Sleep sleep = {});
    void Pace();

private:
    double mShortest;
    Sleep mSleep;
    bool mStarted = false;
    double mLast = 0.0;
};
}
