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

TEST(RoundClock, ASpanOfPlayCountsAsItsFrames)
{
    // Ten frames summed up as a clock sums them count as ten frames, and a
    // part frame at the end as the part it is.
    double seconds = 0.0;
    for (int i = 0; i < 10; ++i)
        seconds += 0.025;
    SRoundClock framed{1.0f, 0.0f, 0.0f}, spanned = framed;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(CountDown(framed, 0.025));
    ASSERT_TRUE(CountDownFor(spanned, seconds, 0.025));
    EXPECT_EQ(spanned.minutes, framed.minutes);
    EXPECT_EQ(spanned.seconds, framed.seconds);
    EXPECT_EQ(spanned.milliseconds, framed.milliseconds);
    ASSERT_TRUE(CountDownFor(spanned, 0.01, 0.025));
    EXPECT_NEAR(spanned.milliseconds, framed.milliseconds - 10.0f, 1e-3);

    // A span longer than the round ends it; none leaves the clock alone.
    SRoundClock nearlyOver{0.0f, 0.0f, 50.0f};
    EXPECT_FALSE(CountDownFor(nearlyOver, 1.0, 0.025));
    SRoundClock untouched{2.0f, 3.0f, 4.0f};
    EXPECT_TRUE(CountDownFor(untouched, 0.0, 0.025));
    EXPECT_EQ(untouched.milliseconds, 4.0f);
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
