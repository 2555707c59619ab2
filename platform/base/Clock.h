#pragma once
#include <cstdint>

namespace PLATFORM
{
// A monotonic clock behind an interface, so that timers, time-outs and
// double clicks can be driven by tests.
class IClock
{
public:
    virtual ~IClock() = default;
    // Seconds since an arbitrary fixed start.
    virtual double Seconds() const = 0;
    std::uint32_t Milliseconds() const { return static_cast<std::uint32_t>(Seconds() * 1000.0); }
};

// The real clock (std::chrono::steady_clock).
class CSteadyClock : public IClock
{
public:
    double Seconds() const override;
};

// A clock that moves only when told; for tests.
class CManualClock : public IClock
{
public:
    double Seconds() const override { return mNow; }
    void Set(double seconds) { mNow = seconds; }
    void Advance(double seconds) { mNow += seconds; }

private:
    double mNow = 0.0;
};

// The process-wide clock: the steady clock unless a test installs another.
IClock& GetClock();
// Installs a clock (nullptr restores the steady clock). The caller keeps it alive.
void SetClock(IClock* clock);
}
