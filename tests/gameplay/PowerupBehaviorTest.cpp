/*
 * Runs a speed-boost pad in a small race and checks who gets the boost, when the pad returns and
 * what goes over the network. The tests lay contacts on the pad's body by hand and then run a
 * frame, in which the pad's behaviour reads them. As host, the pad decides by itself and reports
 * the pickup. As client, it ignores contacts and waits for the host's message.
 */
#include "gameplay/DriverBehavior.h"
#include "gameplay/Effects.h"
#include "gameplay/PowerupBehavior.h"
#include "physics/RigidBody.h"
#include "tests/gameplay/GameplayTestSupport.h"
#include "tests/gameplay/RoundTestLevel.h"

#include <gtest/gtest.h>

using namespace BEHAVIOR;
using GAMEPLAY_TEST::CFakeNetworkLink;
using GAMEPLAY_TEST::CRoundTestLevel;
using GAMEPLAY_TEST::Message;
using GAMEPLAY_TEST::WorldObjectLine;

namespace
{
std::uint32_t IdOf(const CBaseObject* o)
{
    return ID::GetIDFromName(o->mName);
}

// A car without a driver behaviour also gives false, so a false result alone does not prove that
// the car has a driver.
bool HasEffect(CWorldObject* car, int type)
{
    CDriverBehavior* driver = FindDriverBehavior(car);
    return driver && driver->GetEffectList()->HasEffect(type);
}

// Two AI cars and a speed-boost pad after their first frame, in the role
// the test gives; no local player, so id 0 passes the player test and only
// the id check keeps id-less objects out.
struct SPadRace
{
    explicit SPadRace(CORE::TNetworkRole role)
        : race(WorldObjectLine("Pad", "0,0,0", "PowerupPad", "GetID/SpeedBoostPowerup") +
               WorldObjectLine("Car", "100,0,0", "Car", "AIPlayerGetID/PlayerBehavior") +
               WorldObjectLine("Other", "200,0,0", "Car", "AIPlayerGetID/PlayerBehavior")),
          link(role)
    {
        // The objects receive their ids during this first frame, so it has to run before a test
        // reads ids from their names.
        race.Frame();
        pad = race.Find("Pad");
        car = race.Find("Car");
        other = race.Find("Other");
        behavior = pad ? dynamic_cast<CPowerupBehavior*>(pad->GetBehavior("SpeedBoostPowerup")) : nullptr;
    }
    // The pad is tested before its body is read. Tests assert this first because they use the
    // pointers without further checks.
    bool Ready() const { return race.Loaded() && pad && car && other && behavior && pad->mPhysicsObject; }

    // The race is declared before the link, so the level loads before the fake link is installed,
    // and the link is taken out again before the level is torn down.
    CRoundTestLevel race;
    CFakeNetworkLink link;
    CWorldObject* pad = nullptr;
    CWorldObject* car = nullptr;
    CWorldObject* other = nullptr;
    CPowerupBehavior* behavior = nullptr;
};
}

TEST(PowerupPad, TheFirstCarToTouchItTakesTheBoostAndThePadReturnsAfterItsTime)
{
    SPadRace p(CORE::TNetworkRole::Host);
    ASSERT_TRUE(p.Ready());
    CRoundTestLevel& race = p.race;
    CFakeNetworkLink& host = p.link;
    CWorldObject *pad = p.pad, *car = p.car, *other = p.other;
    CPowerupBehavior* behavior = p.behavior;
    EXPECT_EQ(ID::CIDManager::Instance().GetLocalPlayer(), nullptr);
    PHYSICS::CRigidBody* body = pad->mPhysicsObject->mBody;
    EXPECT_EQ(body->mCollide, 0);
    EXPECT_EQ(body->mGravity, 0);

    // Paint and an object without an id take nothing.
    CWorldObject shot("PaintShot", {});
    body->mContacts = {&shot};
    race.Frame();
    EXPECT_TRUE(behavior->IsAvailable());

    // Both cars touch the pad in the same frame. The order of the list decides, so the second car
    // wins and the paint shot before it is passed over.
    body->mContacts = {&shot, other, car};
    race.Frame();
    EXPECT_FALSE(behavior->IsAvailable());
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_TRUE(HasEffect(other, PAD_EFFECT_SPEED_BOOST));
    EXPECT_FALSE(HasEffect(car, PAD_EFFECT_SPEED_BOOST));
    ASSERT_EQ(host.CountSent(CORE::MSG_POWERUP_PICKUP), 1);
    EXPECT_EQ(host.LastSent(CORE::MSG_POWERUP_PICKUP)->Id(0), IdOf(pad));
    EXPECT_EQ(host.LastSent(CORE::MSG_POWERUP_PICKUP)->Id(1), IdOf(other));

    // Away for ten seconds, whoever touches the spot.
    int frames = 0;
    // Ten seconds are 400 frames of 0.025 s. The limit of 1000 frames ends the loop if the pad
    // never returns.
    while (!behavior->IsAvailable() && frames < 1000)
    {
        // The car is laid on the spot in every frame, so contacts made while the pad is away must
        // be dropped and not saved up.
        body->mContacts = {car};
        race.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * 0.025, 10.0, 0.03);
    EXPECT_TRUE(pad->IsVisible());
    // The frame that brings the pad back does not hand out the boost as well.
    EXPECT_FALSE(HasEffect(car, PAD_EFFECT_SPEED_BOOST));
    EXPECT_EQ(host.CountSent(CORE::MSG_POWERUP_PICKUP), 1);
}

TEST(PowerupPad, AClientsPadGoesOnlyWhenTheHostSaysSo)
{
    SPadRace p(CORE::TNetworkRole::Client);
    ASSERT_TRUE(p.Ready());
    CRoundTestLevel& race = p.race;
    CFakeNetworkLink& client = p.link;
    CWorldObject *pad = p.pad, *car = p.car;
    CPowerupBehavior* behavior = p.behavior;
    // The same contact that would take the pad on a host has no effect here.
    pad->mPhysicsObject->mBody->mContacts = {car};
    race.Frame();
    EXPECT_TRUE(behavior->IsAvailable());
    EXPECT_FALSE(HasEffect(car, PAD_EFFECT_SPEED_BOOST));

    // A player id that is nobody's still takes the pad away, giving nothing.
    client.Deliver(IdOf(pad), Message(CORE::MSG_POWERUP_PICKUP, {double(IdOf(pad)), 999}));
    // Both messages wait for the same frame. The first has already taken the pad away, yet the
    // second must still be read and give its car the boost.
    client.Deliver(IdOf(pad), Message(CORE::MSG_POWERUP_PICKUP, {double(IdOf(pad)), double(IdOf(car))}));
    race.Frame();
    EXPECT_FALSE(behavior->IsAvailable());
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_TRUE(HasEffect(car, PAD_EFFECT_SPEED_BOOST));
    EXPECT_TRUE(client.mInbox.empty());
    // The client must not send the host's pickup back.
    EXPECT_EQ(client.CountSent(CORE::MSG_POWERUP_PICKUP), 0);
    // Giving to nobody is harmless.
    GivePowerupEffect(0, PAD_EFFECT_SPEED_BOOST);
    GivePowerupEffect(12345, PAD_EFFECT_SPEED_BOOST);
}
