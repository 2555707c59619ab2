#pragma once
#include "core/BaseObject.h"

#include <cstdint>

namespace TIMER
{
// Measures game time. The master ("World Timer") publishes each turn's frame
// time, clamped to 0.025 s; every other timer adds the master's frame time
// to its own value while it is updated.
class CGameTimer : public CBaseObject
{
public:
    explicit CGameTimer(const std::string& name);
    ~CGameTimer() override;

    void Update() override;
    CBaseObject* Clone() override { return nullptr; }
    void PrintDebug(int indent) override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    double GetValue() const { return mValue; }
    void SetValue(double value) { mValue = value; }

    // The master's frame time of this turn ("dt"), 0 without a master.
    static double FrameTime() { return pWorldTimer ? pWorldTimer->mValue : 0.0; }
    static double TotalTime() { return sTotalTime; }
    static double FramesPerSecond() { return sFramesPerSecond; }
    // Counts the master's updates: one per turn of the main loop. Per-frame
    // hand-over lists use it to tell this frame's entries from stale ones.
    static std::uint64_t FrameNumber() { return sFrameNumber; }

    static constexpr double MAX_FRAME_TIME = static_cast<double>(0.025f);
    // The main loop runs no turn shorter than this. A car pushes off from
    // rest by its acceleration x frame time each frame, and the physics
    // stops every touching body slower than 1 unit/s: with frames shorter
    // than about 5 ms a car that has come to a stop could never start again.
    static constexpr double MIN_FRAME_TIME = 1.0 / 125.0;
    static CGameTimer* pWorldTimer;

private:
    double mValue = 0.0;
    static double sLastSeconds;
    static bool sStarted;
    static double sTotalTime;
    static double sFramesPerSecond;
    static std::uint64_t sFrameNumber;
};
}
