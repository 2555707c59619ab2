/*
 * Checks the pad rules as plain functions and values, without a level. A kind gives an effect and
 * a time away, the contact list gives the taker, and a small state object counts the time until
 * the pad is back.
 */
#include "gameplay/PowerupRules.h"

#include <gtest/gtest.h>

using namespace BEHAVIOR;

TEST(PadKinds, EachKeyedKindHandsOutItsEffectAndStaysAwayItsTime)
{
    struct Case { int kind, effect; float respawn; };
    const Case cases[] = {
        {0, PAD_EFFECT_NONE, 3}, {2, PAD_EFFECT_SPEED_BOOST, 10}, {3, PAD_EFFECT_SHOTGUN, 10},
        {4, PAD_EFFECT_RAIN, 15}, {5, PAD_EFFECT_FLARE, 20}, {7, PAD_EFFECT_UNLIMITED_PAINT, 20},
        {1, PAD_EFFECT_NONE, 0}, {6, PAD_EFFECT_FREE_AMMO, 20}, {42, PAD_EFFECT_UNKNOWN, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PadKindOf(c.kind).effectType, c.effect) << c.kind;
        EXPECT_EQ(PadKindOf(c.kind).respawnTime, c.respawn) << c.kind;
    }
}

TEST(PadPickup, OnlyThePlayerContactThatComesFirstTakesThePad)
{
    // The result is a position in the list, not an id: in {0, 30, 6, 5}, 30 is no player, so 6 at
    // index 2 wins over 5 behind it.
    auto isPlayer = [](std::uint32_t id) { return id == 0 || id == 5 || id == 6; };
    // Id 0 passes the lookup when there is no local player; it is still no car.
    EXPECT_EQ(FirstPlayerContact({0, 30, 6, 5}, isPlayer), 2);
    EXPECT_EQ(FirstPlayerContact({30, 31}, isPlayer), -1);
    EXPECT_EQ(FirstPlayerContact({}, isPlayer), -1);
}

TEST(PadRespawn, ATakenPadComesBackAfterTheFullTimeEachTime)
{
    CPadState pad(PadKindOf(2).respawnTime);
    EXPECT_FALSE(pad.Step(0.025)); // an available pad counts nothing
    EXPECT_EQ(pad.TimeAway(), 0.0);
    // The second round shows that the count starts again from zero.
    for (int round = 0; round < 2; ++round)
    {
        pad.Take();
        int frames = 0;
        while (!pad.Step(0.025))
            ++frames;
        EXPECT_TRUE(pad.IsAvailable());
        // The step that brings the pad back ends the loop uncounted, hence the + 1: 400 * 0.025 =
        // 10, give or take one frame.
        EXPECT_NEAR((frames + 1) * 0.025, 10.0, 0.026);
        EXPECT_EQ(pad.TimeAway(), 0.0);
    }
}
