/*
 * Drives the fixed-size object pools through their growth, reuse, counters and leak report, then
 * the frame timer through a hand-set clock. Pool tests compare counters and slot addresses, and
 * read what a dying pool writes to MEMORYLEAKS.txt in the working directory. The debug stream is
 * shared by the whole process, so a test empties it before producing the text it compares. Timer
 * tests link timers under a root object and advance the clock between updates, so each expected
 * time is exact.
 */
#include "core/GameTimer.h"
#include "core/MemoryManager.h"
#include "platform/base/Clock.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct SNamed : public CBaseObject
{
    explicit SNamed(const std::string& name) : CBaseObject(name) {}
};

// A file that cannot be opened gives an empty string, so a missing report shows up as a failed
// comparison.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}

TEST(MemoryManager, GrowsAPageWhenOneSlotIsLeftAndReusesLastFreedFirst)
{
    using TPool = MEMORY::CMemoryManager<SNamed, 4>;
    // On the heap, so that the delete below decides when the destructor, and with it the leak
    // report, runs.
    auto* pool = new TPool("Test Pool");
    EXPECT_EQ(pool->PageCount(), 1);
    std::vector<void*> slots;
    for (int i = 0; i < 3; ++i)
        slots.push_back(pool->Allocate());
    EXPECT_EQ(pool->PageCount(), 1);
    // Taking the last free slot of the page brings in a second one: 2 pages of 4 make 8 slots.
    slots.push_back(pool->Allocate());
    EXPECT_EQ(pool->PageCount(), 2) << "the 4th allocation adds a page first";
    EXPECT_EQ(pool->SlotCount(), 8);
    void* last = slots.back();
    pool->Release(last);
    // The slot is in use again, so the list still names four live slots once each; releasing them
    // gives 5 allocations against 5 releases.
    EXPECT_EQ(pool->Allocate(), last);
    for (void* s : slots)
        pool->Release(s);
    EXPECT_EQ(pool->Allocations(), pool->Deallocations());
    TakeDebugText();
    CScopedTempDir dir("pool");
    delete pool;
    EXPECT_FALSE(std::filesystem::exists("MEMORYLEAKS.txt")) << "a balanced pool writes no report";
}

TEST(MemoryManager, OnlyExactSizeComesFromThePool)
{
    MEMORY::CMemoryManager<SNamed, 4> pool("Sized Pool");
    // Sixteen bytes over the object's size, so the request bypasses the pool and neither counter
    // moves. The release must state the same size to bypass it too.
    void* p = pool.AllocateSized(sizeof(SNamed) + 16);
    EXPECT_EQ(pool.Allocations(), 0);
    pool.ReleaseSized(p, sizeof(SNamed) + 16);
    EXPECT_EQ(pool.Deallocations(), 0);
}

TEST(MemoryManager, LeakReportsOfSeveralPoolsAllReachTheFile)
{
    CScopedTempDir dir("leaks");
    MEMORY::ResetLeakReportFile();
    TakeDebugText();
    std::ofstream("MEMORYLEAKS.txt") << "stale content\n";
    // Written after the stream was emptied, so these words are still pending when the first pool
    // dies and come out ahead of its report.
    CBaseObject::sDebugOut << "pending words" << std::endl;
    {
        auto* first = new MEMORY::CMemoryManager<SNamed, 4>("First Pool");
        auto* second = new MEMORY::CMemoryManager<SNamed, 4>("Second Pool");
        ::new (first->Allocate()) SNamed("Car");
        ::new (second->Allocate()) SNamed("Turret");
        delete first;
        delete second;
    }
    // Each blank-separated word lands on its own line, the stale content is gone, and the second
    // pool adds to the first one's report.
    EXPECT_EQ(ReadAll("MEMORYLEAKS.txt"),
              "pending\nwords\nUNFREED\nOBJECT\nLOCATED:\nCar\nUNFREED\nOBJECT\nLOCATED:\nTurret\n");
    MEMORY::ResetLeakReportFile();
    TakeDebugText();
}

// At exit the main thread's thread-locals go before the static pools, so a
// pool that still holds an object reports it after the thread's own line
// buffer of the debug stream is gone.
TEST(MemoryManager, APoolLeakingAtExitReportsIntoTheFile)
{
    CScopedTempDir dir("exitleak");
    // The leak happens during process exit, which needs a process of its own.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        MEMORY::ResetLeakReportFile();
        // A line longer than the string keeps inline, so the buffer is on the heap.
        CBaseObject::sDebugOut << "the child process has started its work" << std::endl;
        static MEMORY::CMemoryManager<SNamed, 4> pool("Exit Pool");
        ::new (pool.Allocate()) SNamed("Forgotten Car");
        // Runs the static destructors but does not unwind this stack, so the child leaves the
        // parent's temporary directory in place.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadAll("MEMORYLEAKS.txt").find("UNFREED\nOBJECT\nLOCATED:\nForgotten\nCar\n"), std::string::npos);
}

TEST(MemoryManager, DebugListsTheCounters)
{
    MEMORY::CMemoryManager<SNamed, 4> pool("Listed Pool");
    pool.Release(pool.Allocate());
    TakeDebugText();
    pool.PrintDebug(0);
    EXPECT_EQ(TakeDebugText(), "Listed Pool\n  Pages: 1\n  Objects: 4\n  Allocations: 1\n  Deallocations: 1\n");
    // A level below 0 lists without indentation instead of asking for an
    // impossibly long run of blanks.
    pool.PrintDebug(-3);
    EXPECT_EQ(TakeDebugText(), "Listed Pool\nPages: 1\nObjects: 4\nAllocations: 1\nDeallocations: 1\n");
}

class GameTimerTest : public ::testing::Test
{
protected:
    // The clock is handed over by address and taken back in TearDown, before the fixture's member
    // dies.
    void SetUp() override { PLATFORM::SetClock(&mClock); }
    void TearDown() override { PLATFORM::SetClock(nullptr); }
    PLATFORM::CManualClock mClock;
};

TEST_F(GameTimerTest, MasterClampsFrameTimeAndStopwatchesAddIt)
{
    CBaseObject root("root");
    auto* master = new TIMER::CGameTimer("World Timer");
    TIMER::CGameTimer::pWorldTimer = master;
    root.LinkNewChildren(master);
    // Takes a first clock reading, so the frames below are measured from here.
    master->Update();
    master->SetValue(0);
    auto* paused = new CBaseObject("paused");
    auto* stopwatch = new TIMER::CGameTimer("stopwatch");
    auto* frozen = new TIMER::CGameTimer("frozen");
    root.LinkNewChildren(stopwatch);
    root.LinkNewChildren(paused);
    paused->LinkNewChildren(frozen);
    paused->mState &= ~OBJECT_STATE_ACTIVE;

    mClock.Advance(0.1);
    root.Update();
    // The 0.1 s frame is cut to the maximum, while the frame rate still comes from the real time:
    // 1 / 0.1 = 10.
    EXPECT_DOUBLE_EQ(master->GetValue(), TIMER::CGameTimer::MAX_FRAME_TIME);
    EXPECT_NEAR(TIMER::CGameTimer::FramesPerSecond(), 10.0, 1e-9);
    mClock.Advance(0.01);
    root.Update();
    EXPECT_NEAR(master->GetValue(), 0.01, 1e-12);
    // The master holds just the latest frame, whereas a stopwatch sums the clamped ones; the one
    // under the inactive parent stays at 0.
    EXPECT_NEAR(stopwatch->GetValue(), TIMER::CGameTimer::MAX_FRAME_TIME + 0.01, 1e-12);
    EXPECT_EQ(frozen->GetValue(), 0.0);

    // A turn that takes no measurable time gives fps 0, not a division by zero.
    root.Update();
    EXPECT_EQ(master->GetValue(), 0.0);
    EXPECT_EQ(TIMER::CGameTimer::FramesPerSecond(), 0.0);
    EXPECT_EQ(master->Clone(), nullptr);
}

TEST_F(GameTimerTest, DestroyedMasterClearsThePointer)
{
    // With no master set, the next timer built takes the role.
    TIMER::CGameTimer::pWorldTimer = nullptr;
    auto* first = new TIMER::CGameTimer("first");
    EXPECT_EQ(TIMER::CGameTimer::pWorldTimer, first);
    delete first;
    EXPECT_EQ(TIMER::CGameTimer::pWorldTimer, nullptr);
    EXPECT_EQ(TIMER::CGameTimer::FrameTime(), 0.0);
}
