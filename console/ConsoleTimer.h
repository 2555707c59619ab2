#pragma once

namespace CONSOLE
{
// Frame timer of the console and its skin, on the process clock (which tests
// can drive).
class CConsoleTimer
{
public:
    CConsoleTimer();
    // Measures the time since the previous update (0 on the first).
    void Update();
    double TotalTime() const { return mTotal; }
    double FrameTime() const { return mFrame; }
    int UpdateCount() const { return mUpdates; }

private:
    double mTotal = 0.0;
    double mFrame = 0.0;
    double mLast = 0.0;
    int mUpdates = 0;
};
}
