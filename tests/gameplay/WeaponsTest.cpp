/*
 * Drives a car's weapon inventory frame by frame and checks ammunition, reload, weapon choice and
 * network messages. Requests such as RequestFire and RequestNextWeapon are only noted when made
 * and carried out by the Update inside the next Frame(), while GiveWeapon, SelectWeapon and
 * FireCurrentWeapon act at once. Tests that depend on elapsed time create a driven clock with a
 * fixed frame length, so reloads can be counted in whole frames. The network tests put a fake link
 * in the host or client role and look at what was sent, or at the weapons after a delivery.
 */
#include "core/WorldObject.h"
#include "gameplay/Weapons.h"
#include "tests/gameplay/GameplayTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using GAMEPLAY_TEST::CDrivenClock;
using GAMEPLAY_TEST::CFakeNetworkLink;
using GAMEPLAY_TEST::Message;

namespace
{
// A shooter without a level: the fire functions find no game world and
// spawn nothing, so the rules can be followed alone.
struct CShooter
{
    void Frame() { weapons.Update(nullptr, &car); }
    // Dereferences without a check, so the inventory must have a current weapon. Call it again
    // after each frame instead of keeping the reference: emptying a weapon or cycling makes
    // another one current.
    SWeapon& Current() { return *weapons.GetCurrentWeapon(); }

    // The digits 0000000C read as hexadecimal give 12, the id that the network tests expect in
    // field 0 and deliver to.
    CWorldObject car{"Car0000000C", {}};
    CWeaponInventory weapons{WEAPON_STANDARD};
};
}

TEST(Weapons, TableAndGifts)
{
    CShooter s;
    ASSERT_EQ(s.weapons.Weapons().size(), 1u);
    EXPECT_EQ(s.Current().GetType(), WEAPON_STANDARD);
    EXPECT_EQ(s.Current().GetAmmo(), 25.0f);

    EXPECT_TRUE(s.weapons.GiveWeapon(WEAPON_SHOTGUN));
    // A weapon the car did not have becomes the current one as soon as it is given.
    EXPECT_EQ(s.Current().GetType(), WEAPON_SHOTGUN);
    s.Current().SetAmmo(7.0f);
    s.weapons.SelectWeapon(WEAPON_STANDARD);
    // Giving an owned weapon succeeds too, but refills the existing entry from 7 to 250 instead of
    // adding a second.
    EXPECT_TRUE(s.weapons.GiveWeapon(WEAPON_SHOTGUN));
    EXPECT_EQ(s.weapons.Weapons().size(), 2u);
    EXPECT_EQ(s.weapons.FindWeapon(WEAPON_SHOTGUN)->GetAmmo(), 250.0f);
    EXPECT_EQ(s.Current().GetType(), WEAPON_STANDARD) << "a refill keeps the current weapon";
    // An unknown type is refused and leaves the list as it was.
    EXPECT_FALSE(s.weapons.GiveWeapon(3));
    EXPECT_EQ(s.weapons.Weapons().size(), 2u);

    // A deep copy: changing one leaves the other.
    CWeaponInventory copy(s.weapons);
    copy.GetCurrentWeapon()->SetAmmo(1.0f);
    EXPECT_EQ(s.Current().GetAmmo(), 25.0f);
    EXPECT_EQ(copy.GetCurrentIndex(), s.weapons.GetCurrentIndex());
}

TEST(Weapons, StandardShotReloadsAndRegainsPerFrame)
{
    // 1/32 s frames: the 0.2 s reload completes after exactly 7 of them.
    CDrivenClock clock(1.0 / 32);
    CShooter s;
    // The timer counts up from the last shot, so 1.0 is well past the 0.2 s reload and the first
    // request is accepted.
    s.Current().SetReloadTimer(1.0f);
    EXPECT_TRUE(s.weapons.RequestFire(1.0f));
    s.Frame();
    EXPECT_EQ(s.Current().GetAmmo(), 24.0f);
    // The shot sets the timer to zero and the frame's own time is added afterwards.
    EXPECT_EQ(s.Current().GetReloadTimer(), 1.0f / 32);
    EXPECT_FALSE(s.weapons.RequestFire(1.0f)) << "still reloading";

    // Held trigger: a shot every 7 frames, no regain in between because the
    // reload never completes.
    std::vector<int> shotFrames;
    // The timer enters at 1/32. The request of frame 6 still sees 6/32 = 0.1875 s and is refused;
    // frame 7 sees 7/32 = 0.219 s and fires.
    for (int i = 1; i <= 70; ++i)
    {
        const float before = s.Current().GetAmmo();
        s.weapons.RequestFire(1.0f);
        s.Frame();
        if (s.Current().GetAmmo() < before)
            shotFrames.push_back(i);
    }
    EXPECT_EQ(shotFrames, (std::vector<int>{7, 14, 21, 28, 35, 42, 49, 56, 63, 70}));
    // Ten shots at one unit each: 24 - 10 = 14.
    EXPECT_EQ(s.Current().GetAmmo(), 14.0f);

    // Released: once reloaded it regains one unit every frame up to 25.
    for (int i = 0; i < 6; ++i)
        s.Frame();
    // Frame 70 fired and left 1/32. The sixth idle frame ends at 7/32 but began at 6/32, so regain
    // starts only with the seventh.
    EXPECT_EQ(s.Current().GetAmmo(), 14.0f);
    s.Frame();
    EXPECT_EQ(s.Current().GetAmmo(), 15.0f);
    s.Frame();
    EXPECT_EQ(s.Current().GetAmmo(), 16.0f);
    for (int i = 0; i < 50; ++i)
        s.Frame();
    EXPECT_EQ(s.Current().GetAmmo(), 25.0f);
}

TEST(Weapons, EmptyingASpecialNozzleMovesOn)
{
    CDrivenClock clock(0.02);
    CShooter s;
    s.weapons.GiveWeapon(WEAPON_SHOTGUN);
    s.Current().SetAmmo(3.0f);
    s.Current().SetReloadTimer(5.0f);
    s.weapons.RequestFire(1.0f);
    s.Frame();
    // Looked up by type because the emptied shotgun is no longer current; its count stops at zero.
    EXPECT_EQ(s.weapons.FindWeapon(WEAPON_SHOTGUN)->GetAmmo(), 0.0f);
    EXPECT_EQ(s.Current().GetType(), WEAPON_STANDARD);

    // Without the cost the shotgun keeps its ammunition and stays current.
    s.weapons.GiveWeapon(WEAPON_SHOTGUN);
    // A refill does not change the current weapon, so the shotgun has to be selected explicitly.
    s.weapons.SelectWeapon(WEAPON_SHOTGUN);
    s.weapons.SetConsumeAmmo(false);
    s.Current().SetReloadTimer(5.0f);
    s.weapons.RequestFire(1.0f);
    s.Frame();
    EXPECT_EQ(s.Current().GetType(), WEAPON_SHOTGUN);
    EXPECT_EQ(s.Current().GetAmmo(), 250.0f);
    // With the ammunition unchanged, the restarted timer is what shows that the shot took place.
    EXPECT_EQ(s.Current().GetReloadTimer(), 0.02f);

    // Empty while consuming: nothing fired, but the reload starts again.
    s.weapons.SetConsumeAmmo(true);
    s.Current().SetAmmo(0.0f);
    s.Current().SetReloadTimer(5.0f);
    // Fired directly and not through a frame, so no frame time is added and the timer below reads
    // exactly zero.
    EXPECT_FALSE(s.weapons.FireCurrentWeapon(&s.car, 1.0f));
    EXPECT_EQ(s.weapons.FindWeapon(WEAPON_SHOTGUN)->GetReloadTimer(), 0.0f);
    EXPECT_EQ(s.Current().GetType(), WEAPON_STANDARD);
}

TEST(Weapons, NozzleCyclingSkipsEmptyOnesAndWraps)
{
    CShooter s;
    s.Frame();
    s.weapons.RequestNextWeapon();
    s.Frame();
    EXPECT_EQ(s.Current().GetType(), WEAPON_STANDARD) << "one weapon: stays";

    s.weapons.GiveWeapon(WEAPON_SHOTGUN);
    s.weapons.GiveWeapon(WEAPON_RAIN);
    s.weapons.GiveWeapon(WEAPON_FLARE);
    s.weapons.FindWeapon(WEAPON_RAIN)->SetAmmo(0.0f);
    // Each new gift became current in turn, which leaves the last one, the flare, as the starting
    // point for cycling.
    ASSERT_EQ(s.Current().GetType(), WEAPON_FLARE);
    EXPECT_EQ(s.weapons.CountLoadedWeapons(), 3);

    // The first step wraps from the end of the list to its start; the step from shotgun to flare
    // passes over the empty rain nozzle.
    const int forward[] = {WEAPON_STANDARD, WEAPON_SHOTGUN, WEAPON_FLARE, WEAPON_STANDARD};
    for (int type : forward)
    {
        s.weapons.RequestNextWeapon();
        s.Frame();
        EXPECT_EQ(s.Current().GetType(), type);
    }
    const int backward[] = {WEAPON_FLARE, WEAPON_SHOTGUN, WEAPON_STANDARD};
    for (int type : backward)
    {
        s.weapons.RequestPreviousWeapon();
        s.Frame();
        EXPECT_EQ(s.Current().GetType(), type);
    }
    // The index survives the list growing.
    s.weapons.GiveWeapon(WEAPON_TURRET_GUN);
    s.weapons.SelectWeapon(WEAPON_SHOTGUN);
    s.weapons.GiveWeapon(WEAPON_SHOTGUN);
    EXPECT_EQ(s.Current().GetType(), WEAPON_SHOTGUN);
}

TEST(Weapons, HostSendsAmmunitionOnlyWhenItIsNews)
{
    CDrivenClock clock(1.0 / 32);
    CFakeNetworkLink link(CORE::TNetworkRole::Host);
    CShooter s;
    s.Current().SetReloadTimer(1.0f);
    s.weapons.RequestFire(1.0f);
    s.Frame();
    ASSERT_EQ(link.CountSent(CORE::MSG_AMMUNITION), 1);
    const CORE::SGameMessage* m = link.LastSent(CORE::MSG_AMMUNITION);
    // The fields are the car's id, the weapon type and the ammunition left after the shot.
    EXPECT_EQ(m->Id(0), 12u);
    EXPECT_EQ(m->Int(1), WEAPON_STANDARD);
    EXPECT_EQ(m->Float(2), 24.0f);

    // The trigger held through the reload: nothing new, nothing sent.
    for (int i = 0; i < 6; ++i)
    {
        s.weapons.RequestFire(1.0f);
        s.Frame();
    }
    EXPECT_EQ(link.CountSent(CORE::MSG_AMMUNITION), 1);
    // The next shot is news again.
    for (int i = 0; i < 1; ++i)
    {
        s.weapons.RequestFire(1.0f);
        s.Frame();
    }
    EXPECT_EQ(link.CountSent(CORE::MSG_AMMUNITION), 2);

    // A weapon change goes out as message 20.
    s.weapons.GiveWeapon(WEAPON_RAIN);
    // The gift made the rain nozzle current and last in the list, so the next one wraps round to
    // the standard weapon.
    s.weapons.RequestNextWeapon();
    s.Frame();
    ASSERT_EQ(link.CountSent(CORE::MSG_CURRENT_WEAPON), 1);
    EXPECT_EQ(link.LastSent(CORE::MSG_CURRENT_WEAPON)->Int(1), WEAPON_STANDARD);
}

TEST(Weapons, ClientCopiesTheHostAndIgnoresUnknownWeapons)
{
    CDrivenClock clock(0.02);
    CFakeNetworkLink link(CORE::TNetworkRole::Client);
    CShooter s;
    link.Deliver(12, Message(CORE::MSG_CURRENT_WEAPON, {12, 3, 10}));   // no such weapon type
    link.Deliver(12, Message(CORE::MSG_AMMUNITION, {12, WEAPON_SHOTGUN, 10})); // lacks it: ignored
    // Unlike an ammunition message, a current-weapon message adds a known type the car lacks,
    // selects it and sets its amount.
    link.Deliver(12, Message(CORE::MSG_CURRENT_WEAPON, {12, WEAPON_SHOTGUN, 120}));
    s.weapons.RequestFire(1.0f); // a client's own requests are dropped
    s.Frame();
    EXPECT_EQ(s.weapons.Weapons().size(), 2u);
    EXPECT_EQ(s.Current().GetType(), WEAPON_SHOTGUN);
    EXPECT_EQ(s.Current().GetAmmo(), 120.0f);
    EXPECT_EQ(s.weapons.Requests(), 0u);

    link.Deliver(12, Message(CORE::MSG_AMMUNITION, {12, WEAPON_STANDARD, 3}));
    link.Deliver(12, Message(CORE::MSG_AMMUNITION, {12, WEAPON_SHOTGUN, 1e9}));
    s.Frame();
    EXPECT_EQ(s.weapons.FindWeapon(WEAPON_STANDARD)->GetAmmo(), 3.0f);
    EXPECT_EQ(s.Current().GetAmmo(), 250.0f) << "clamped to the capacity";
    EXPECT_TRUE(link.mSent.empty());
}
