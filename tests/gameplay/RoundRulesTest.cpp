#include "gameplay/RoundRules.h"

#include <gtest/gtest.h>

using namespace BEHAVIOR;

TEST(RoundClock, CountsThroughMinutesSecondsAndMillisecondsToTheEnd)
{
    SRoundClock clock{3.0f, 0.0f, 0.0f};
    ASSERT_TRUE(CountDown(clock, 0.025));
    EXPECT_EQ(clock.minutes, 2.0f);
    EXPECT_EQ(clock.seconds, 59.0f);
    EXPECT_EQ(clock.milliseconds, 999.0f);
    ASSERT_TRUE(CountDown(clock, 0.025));
    EXPECT_NEAR(clock.milliseconds, 974.0f, 1e-3);

    // Driven to the end: decided in the frame that passes below 0:00:000,
    // about three minutes after the start, and the clock stays at 0:00.
    int frames = 2;
    while (CountDown(clock, 0.025))
        ++frames;
    EXPECT_NEAR(frames * 0.025, 180.0, 1.0);
    EXPECT_EQ(clock.minutes, 0.0f);
    EXPECT_EQ(clock.seconds, 0.0f);
    const SRoundClock last = clock;
    EXPECT_FALSE(CountDown(clock, 0.025));
    EXPECT_EQ(clock.milliseconds, last.milliseconds);
}

TEST(RoundClock, AShortRoundOfAFractionOfAMinute)
{
    SRoundClock clock{0.0f, 2.0f, 0.0f};
    int frames = 0;
    while (CountDown(clock, 0.025))
        ++frames;
    EXPECT_NEAR(frames * 0.025, 2.0, 0.1);
}

TEST(RaceEndDelay, TheMenuComesFiveSecondsAfterTheDecision)
{
    double delay = 3.0; // whatever an earlier race left
    EXPECT_FALSE(StepRaceEndDelay(delay, 0.025, false));
    EXPECT_EQ(delay, 0.0);
    int frames = 0;
    while (!StepRaceEndDelay(delay, 0.025, true))
        ++frames;
    EXPECT_NEAR((frames + 1) * 0.025, 5.0, 0.026);
    EXPECT_EQ(delay, 0.0);
}
