// The real test track, headless, on a driven clock: the seven AI cars choose
// turrets and the shipped weights drive them there.
#include "ai/AIBehavior.h"
#include "core/GameLevel.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
constexpr double FrameTime = 0.025;
constexpr double RaceSeconds = 180.0;
// Near enough to paint the turret: its bounding sphere and a car's length.
constexpr double ReachDistance = 80.0;
// A car holding accelerate on open track passes this well before its first
// turret; an AI car that crawls far below it drives with something lost
// between its network's throttle and the car's engine.
constexpr double OpenTrackSpeed = 120.0;

class AIRaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopyRuntimeTree(mDir.Path(), "Test Track");
        PLATFORM::SetClock(&mClock);
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        // The loader thread reads the level in real time.
        for (int i = 0; i < 20000 && !(mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded()); ++i)
        {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded());
        ASSERT_EQ(mManager->mCurrentLevel->mName, "Test Track");
    }
    void TearDown() override
    {
        delete CObjectManager::sManager;
        PLATFORM::SetClock(nullptr);
        TakeDebugText();
    }
    void Frame()
    {
        mClock.Advance(FrameTime);
        mManager->Update();
    }

    CScopedTempDir mDir{"airace"};
    PLATFORM::CManualClock mClock;
    CObjectManager* mManager = nullptr;
};
}

TEST_F(AIRaceTest, EveryAICarReachesATurretItChose)
{
    // The console seeds the generator from the clock: the same draws every
    // run. The race itself still differs a little from run to run, so
    // nothing below relies on one race.
    PLATFORM::Srand(1);
    // A few frames for the cars to take their ids and the turrets theirs.
    for (int i = 0; i < 10; ++i)
        Frame();
    ID::CIDManager& ids = ID::CIDManager::Instance();
    struct SDriver
    {
        CWorldObject* car;
        BEHAVIOR::CAIBehavior* ai;
        double closest = 1e30;
        bool reached = false;
        double topSpeed = 0.0;
    };
    std::vector<SDriver> drivers;
    for (int i = 0; i < ids.GetPlayerCount(); ++i)
        if (CWorldObject* car = ids.GetPlayerByIndex(i))
            if (auto* ai = dynamic_cast<BEHAVIOR::CAIBehavior*>(car->GetBehavior("EasyAI")))
                drivers.push_back({car, ai});
    ASSERT_EQ(drivers.size(), 7u) << "seven AI cars on the test track";
    ASSERT_FALSE(ids.GetTurrets().empty());
    // The AI's clocks are its own: the race adds no timers to the tree.
    CBaseObject* timers = mManager->FindChild("Timers");
    ASSERT_NE(timers, nullptr);
    auto countTimers = [timers] {
        int n = 0;
        for (CBaseObject* t = timers->mChild; t; t = t->mNext)
            ++n;
        return n;
    };
    const int timersBefore = countTimers();

    for (int frame = 0; frame < static_cast<int>(RaceSeconds / FrameTime); ++frame)
    {
        Frame();
        bool all = true;
        for (SDriver& d : drivers)
        {
            d.topSpeed = std::max(d.topSpeed, std::sqrt(d.car->mVelocity.LengthSquaredD()));
            const AI::STargetChoice& target = d.ai->GetTarget();
            const CWorldObject* turret = target.IsChasing() ? ids.GetTurret(target.mTargetID) : nullptr;
            if (turret)
            {
                const double distance = std::sqrt((turret->mPosition - d.car->mPosition).LengthSquaredD());
                d.closest = std::min(d.closest, distance);
                d.reached = d.reached || distance < ReachDistance;
            }
            all = all && d.reached && d.topSpeed >= OpenTrackSpeed;
        }
        // The race runs until every car has shown both, not only the first:
        // a turret near a car's start is reached before it is up to speed.
        if (all)
            break;
    }
    EXPECT_EQ(countTimers(), timersBefore);
    for (const SDriver& d : drivers)
    {
        EXPECT_TRUE(d.reached) << d.car->mName << " came no nearer than " << d.closest << " to its turret";
        EXPECT_GE(d.topSpeed, OpenTrackSpeed) << d.car->mName << " drove no faster than " << d.topSpeed;
    }
}
