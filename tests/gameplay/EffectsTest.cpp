/*
 * Tests how timed effects on a car change its acceleration, paint drag, ammunition cost and the
 * world's motion blur. AddEffect only enters an effect or restarts one of the same type; its work
 * is done in the next Execute, which counts time down and writes the results to the car's flags.
 * An effect that has ended is marked mRemoved but stays in the list until the following Execute
 * drops it. Several tests depend on that one frame, so the number of Frame calls matters.
 */
#include "core/BaseObject.h"
#include "gameplay/Effects.h"
#include "gameplay/Weapons.h"
#include "render/GameWorld.h"
#include "tests/gameplay/GameplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BEHAVIOR;
using GAMEPLAY_TEST::CDrivenClock;

namespace
{
// A plain CBaseObject is enough, since the list reads and writes the car through its flags. With
// BaseAccel at 100, the resulting acceleration reads as a percentage.
struct CCar
{
    CCar() { car.mFlags["BaseAccel"] = 100.0f; }
    void Frame() { list.Execute(&car, &weapons); }
    float Accel() { return car.mFlags["LinearAccel"]; }
    float Drag() { return car.mFlags["LinearPaintDrag"]; }

    CBaseObject car{"Car"};
    CEffectList list;
    CWeaponInventory weapons{WEAPON_STANDARD};
};
}

TEST(Effects, FactorAndDragRules)
{
    struct Case { float m, s, drag; bool positive; float factor, dragOut; };
    // A positive effect gives m x s + (1 - s), a negative one s / m + (1 - s), so strength 0
    // always means factor 1. For m = 1.5 and s = 0.5 that is 0.75 + 0.5 = 1.25. Drag is drag x s,
    // and a positive effect has none.
    const Case cases[] = {
        {1.8f, 1.0f, 2.0f, true, 1.8f, 0.0f},
        {1.8f, 1.0f, 2.0f, false, 1.0f / 1.8f, 2.0f},
        {1.8f, 0.5f, 2.0f, false, 0.5f / 1.8f + 0.5f, 1.0f},
        {1.8f, 0.5f, 0.0f, false, 0.5f / 1.8f + 0.5f, 0.0f}, // after the first restart
        {1.5f, 0.5f, 0.0f, true, 1.25f, 0.0f},               // a boost halfway through
        {1.8f, 0.0f, 2.0f, false, 1.0f, 0.0f},
        {1.0f, 1.0f, 0.0f, false, 1.0f, 0.0f},               // types above 10
    };
    for (const Case& c : cases)
    {
        CPowerupEffect e(0);
        e.mAccelFactor = c.m;
        e.mStrength = c.s;
        e.mDrag = c.drag;
        e.mPositive = c.positive;
        EXPECT_NEAR(e.Factor(), c.factor, 1e-6f) << c.m << " " << c.s << " " << c.positive;
        EXPECT_NEAR(e.Drag(), c.dragOut, 1e-6f) << c.m << " " << c.s << " " << c.positive;
    }
    CPowerupEffect e(0);
    // The setters limit their input: strength to 0..1, time left to 0 or more. The table above
    // writes the fields directly and goes round this.
    e.SetStrength(-1.0f);
    EXPECT_EQ(e.GetStrength(), 0.0f);
    e.SetStrength(3.0f);
    EXPECT_EQ(e.GetStrength(), 1.0f);
    e.SetTimeLeft(-2.0f);
    EXPECT_EQ(e.GetTimeLeft(), 0.0f);
}

TEST(Effects, PaintUnderTheCarRestartsEveryFrameAndFadesAfter)
{
    CDrivenClock clock(0.02);
    CCar c;
    c.Frame();
    EXPECT_EQ(c.Accel(), 100.0f);
    EXPECT_EQ(c.Drag(), 0.0f);

    c.list.AddEffect(EFFECT_PAINT, false);
    c.Frame(); // the start runs: full strength, drag 2
    EXPECT_NEAR(c.Accel(), 100.0f / 1.8f, 1e-3f);
    EXPECT_NEAR(c.Drag(), 2.0f, 1e-6f);
    c.list.AddEffect(EFFECT_PAINT, false); // still on paint: restart drops the drag
    c.Frame();
    CPowerupEffect* e = c.list.GetEffect(EFFECT_PAINT);
    ASSERT_NE(e, nullptr);
    // The restart sets the full 0.1 s again and the same frame takes off 0.02.
    EXPECT_NEAR(e->GetTimeLeft(), 0.08f, 1e-6f);
    EXPECT_EQ(c.Drag(), 0.0f);

    // Off the paint: it counts down over 0.1 s and goes a frame after its end.
    int frames = 0;
    // From 0.08 s, steps of 0.02 reach zero in the fourth frame. The bound of 10 ends the loop if
    // the mark never comes.
    while (!e->mRemoved && frames < 10)
    {
        c.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    // Marked but still listed; e must not be used after the next Frame, which drops the effect.
    EXPECT_TRUE(c.list.HasEffect(EFFECT_PAINT));
    c.Frame();
    EXPECT_FALSE(c.list.HasEffect(EFFECT_PAINT));
    EXPECT_EQ(c.Accel(), 100.0f);
}

TEST(Effects, ZeroDurationGivesZeroStrengthNotNaN)
{
    CDrivenClock clock(0.02);
    CCar c;
    CPowerupEffect* e = c.list.AddEffect(EFFECT_SPEED_BOOST, true);
    c.Frame();
    // Set after the first Frame, so that the effect's start has already run and cannot replace
    // these values. Time left over duration would now be 1 / 0.
    e->mDuration = 0.0f;
    e->mTimeLeft = 1.0f;
    c.Frame();
    EXPECT_EQ(e->GetStrength(), 0.0f);
    EXPECT_TRUE(std::isfinite(c.Accel()));
}

TEST(Effects, SpeedBoostsRestartInsteadOfStacking)
{
    CDrivenClock clock(0.025);
    CCar c;
    c.list.AddEffect(EFFECT_SPEED_BOOST, true);
    for (int i = 0; i < 300; ++i) // 7.5 s
        c.Frame();
    // Half of the 15 s is gone, so the strength is 0.5 and the factor 1.5 x 0.5 + 0.5 = 1.25.
    EXPECT_NEAR(c.Accel(), 125.0f, 0.01f);
    c.list.AddEffect(EFFECT_SPEED_BOOST, true);
    c.Frame();
    EXPECT_EQ(c.list.Effects().size(), 1u);
    // Back at full strength less the one frame already counted, about 149.92.
    EXPECT_NEAR(c.Accel(), 150.0f * (1.0f - 0.025f / 15) + 100.0f * (0.025f / 15), 0.01f);
}

TEST(Effects, FreeAmmunitionEndsOnlyWhenNeitherNineNorTenRuns)
{
    CDrivenClock clock(0.025);
    CCar c;
    c.list.AddEffect(EFFECT_FREE_AMMO, true);
    c.Frame();
    EXPECT_FALSE(c.weapons.ConsumesAmmo());
    // Brings type 9 halfway through its 20 s, so that type 10, added next, overlaps it and
    // outlasts it.
    for (int i = 0; i < 400; ++i) // 10 s
        c.Frame();
    c.list.AddEffect(EFFECT_FREE_AMMO_2, true);
    c.Frame();
    // Stops as soon as the mark is set. One more Frame would drop the effect, and GetEffect would
    // have nothing to return for the check below.
    for (int i = 0; i < 400 && !c.list.GetEffect(EFFECT_FREE_AMMO)->mRemoved; ++i)
        c.Frame();
    ASSERT_TRUE(c.list.GetEffect(EFFECT_FREE_AMMO)->mRemoved);
    EXPECT_FALSE(c.weapons.ConsumesAmmo()) << "type 10 still runs";
    for (int i = 0; i < 800 && c.list.HasEffect(EFFECT_FREE_AMMO_2); ++i)
        c.Frame();
    EXPECT_FALSE(c.list.HasEffect(EFFECT_FREE_AMMO_2));
    EXPECT_TRUE(c.weapons.ConsumesAmmo());
    // Free ammunition leaves the acceleration alone.
    EXPECT_EQ(c.Accel(), 100.0f);
}

TEST(Effects, APickUpJustAfterTheEndStartsAfresh)
{
    CDrivenClock clock(0.025);
    CCar c;
    // Free ammunition ends, and in the frame it waits to be dropped a new
    // pick-up arrives: the start runs again and the cost stays off.
    c.list.AddEffect(EFFECT_FREE_AMMO, true);
    // 20 s at 0.025 s make 800 frames; the one above that leaves room for rounding in the repeated
    // subtraction.
    for (int i = 0; i < 801 && !c.list.GetEffect(EFFECT_FREE_AMMO)->mRemoved; ++i)
        c.Frame();
    ASSERT_TRUE(c.weapons.ConsumesAmmo());
    // The ended effect is still in the list. Renewing its time alone would not do, because its end
    // has already switched the ammunition cost back on.
    c.list.AddEffect(EFFECT_FREE_AMMO, true);
    c.Frame();
    EXPECT_FALSE(c.weapons.ConsumesAmmo());
    EXPECT_NEAR(c.list.GetEffect(EFFECT_FREE_AMMO)->GetTimeLeft(), 20.0f - 0.025f, 1e-4f);

    // The same for a weapon gift: the second shotgun refills it.
    c.list.AddEffect(EFFECT_GIVE_SHOTGUN, true);
    c.Frame();
    ASSERT_NE(c.weapons.FindWeapon(WEAPON_SHOTGUN), nullptr);
    // Lowered so that the refill to 250 can be told from ammunition that was simply left over.
    c.weapons.FindWeapon(WEAPON_SHOTGUN)->SetAmmo(3.0f);
    c.list.AddEffect(EFFECT_GIVE_SHOTGUN, true);
    c.Frame();
    EXPECT_EQ(c.weapons.FindWeapon(WEAPON_SHOTGUN)->GetAmmo(), 250.0f);
    // A gift does its work in one frame and is dropped in the next.
    c.Frame();
    EXPECT_FALSE(c.list.HasEffect(EFFECT_GIVE_SHOTGUN));
}

TEST(Effects, GiftsWithoutAnInventoryAndUnknownTypesDoNothingHarmful)
{
    CDrivenClock clock(0.025);
    CBaseObject car("Car");
    car.mFlags["BaseAccel"] = 10.0f;
    CEffectList list;
    list.AddEffect(EFFECT_GIVE_RAIN, true);
    list.AddEffect(EFFECT_FREE_AMMO, true);
    list.AddEffect(11, true);
    list.Execute(&car, nullptr);
    // The first call runs the starts, the second drops the finished gift, even though there was no
    // inventory to receive it. Type 11 stays in the list with factor 1.
    list.Execute(&car, nullptr);
    EXPECT_FALSE(list.HasEffect(EFFECT_GIVE_RAIN));
    EXPECT_TRUE(list.HasEffect(11));
    EXPECT_EQ(car.mFlags["LinearAccel"], 10.0f);
    // No check follows: the call only has to return without touching a car that is not there.
    list.Execute(nullptr, nullptr);
}

using BlurLevel = GAMEPLAY_TEST::CRaceLevelTest;

TEST_F(BlurLevel, TheBoostTurnsTheBlurOffForTheCarItTurnedItOnFor)
{
    auto* world = dynamic_cast<GRAPHICS::CGameWorld*>(mLevel->mGameWorld);
    ASSERT_NE(world, nullptr);
    ID::CIDManager& ids = ID::CIDManager::Instance();
    CWorldObject first("First", {}), second("Second", {});
    ASSERT_NE(ids.AcquireID(&first, ID::ID_LOCAL_PLAYER), 0u);
    const std::uint32_t secondId = ids.AcquireID(&second, ID::ID_AI_PLAYER);
    ASSERT_NE(secondId, 0u);

    // Set once: the test calls Execute itself instead of running level frames, so each call counts
    // the same 0.025 s.
    TIMER::CGameTimer::pWorldTimer->SetValue(0.025);
    CEffectList boost, otherBoost;
    boost.AddEffect(EFFECT_SPEED_BOOST, true);
    boost.Execute(&first, nullptr);
    EXPECT_TRUE(world->mMotionBlur);

    // The player changes cars during the boost: the blur still ends with it.
    ids.SetLocalPlayer(secondId);
    ASSERT_EQ(ids.GetLocalPlayer(), &second);
    otherBoost.AddEffect(EFFECT_SPEED_BOOST, true); // the first car is no longer the player's
    otherBoost.Execute(&first, nullptr);
    // 15 s make 600 frames, and the effect leaves the list one frame after its end. By now the
    // local player is the second car, so asking at the end who the player is would leave the blur
    // on.
    for (int i = 0; i < 601 && boost.HasEffect(EFFECT_SPEED_BOOST); ++i)
        boost.Execute(&first, nullptr);
    EXPECT_FALSE(boost.HasEffect(EFFECT_SPEED_BOOST));
    EXPECT_FALSE(world->mMotionBlur);
    for (int i = 0; i < 601; ++i)
        otherBoost.Execute(&first, nullptr);
    // A boost that did not turn the blur on runs out without changing it.
    EXPECT_FALSE(world->mMotionBlur);
    // The manager is shared, and its ids refer to two cars local to this test, so they are given
    // up while the cars still exist.
    ids.Reset();
}
