/*
 * Keeps game time. A timer constructed while there is no master becomes the master; its Update
 * measures the clock and publishes the frame time, which the other timers add to their own values.
 * A timer updated ahead of the master therefore adds the previous turn's frame time.
 */
#include "core/GameTimer.h"

#include "core/MemoryManager.h"
#include "platform/base/Clock.h"

#include <string>

namespace TIMER
{
CGameTimer* CGameTimer::pWorldTimer = nullptr;
double CGameTimer::sLastSeconds = 0.0;
bool CGameTimer::sStarted = false;
double CGameTimer::sTotalTime = 0.0;
double CGameTimer::sFramesPerSecond = 0.0;
std::uint64_t CGameTimer::sFrameNumber = 0;

namespace
{
MEMORY::CMemoryManager<CGameTimer, 20>& Pool()
{
    static MEMORY::CMemoryManager<CGameTimer, 20> pool("CGameTimer Manager");
    return pool;
}
}

void* CGameTimer::operator new(std::size_t size)
{
    return Pool().AllocateSized(size);
}

void CGameTimer::operator delete(void* p, std::size_t size)
{
    Pool().ReleaseSized(p, size);
}

CGameTimer::CGameTimer(const std::string& name) : CBaseObject(name, OBJECT_TYPE_NONE)
{
    if (!pWorldTimer)
        pWorldTimer = this;
}

CGameTimer::~CGameTimer()
{
    // Timers that already exist do not take over: they add 0 until a newly constructed timer
    // becomes master.
    if (pWorldTimer == this)
        pWorldTimer = nullptr;
}

void CGameTimer::Update()
{
    if (pWorldTimer == this)
    {
        const double now = PLATFORM::GetClock().Seconds();
        // The first update has nothing to measure from and gives a frame time of 0.
        const double previous = sStarted ? sLastSeconds : now;
        sLastSeconds = now;
        sStarted = true;
        mValue = now - previous;
        if (mValue < 0.0)
            mValue = 0.0;
        // Taken before the clamp, so a frame of 0.1 s reports 10 frames per second although game
        // time advances by only 0.025 s.
        sFramesPerSecond = mValue > 0.0 ? 1.0 / mValue : 0.0;
        if (mValue > MAX_FRAME_TIME)
            mValue = MAX_FRAME_TIME;
        sTotalTime += mValue;
        ++sFrameNumber;
    }
    else
    {
        mValue += FrameTime();
    }
    CBaseObject::Update();
}

void CGameTimer::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Time: " << mValue << std::endl;
}
}
