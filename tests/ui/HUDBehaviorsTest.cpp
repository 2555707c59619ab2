/*
 * Checks the HUD's layout and read-out rules in two layers: first as plain functions fed with
 * numbers, then through behaviours cloned from the registry and executed on HUD objects. In the
 * second layer each object carries one graphics child, and the effect of Execute is read back from
 * the object's position and visibility and from that child's text, colour or texture coordinates.
 * The car test registers a world object as the local player, changes its flags and weapon
 * inventory, and executes the same clones again to see the read-outs follow. Team settings are
 * shared state that outlives a test, so the test that sets them ends by resetting them.
 */
#include "core/BehaviorRegistry.h"
#include "core/GameTimer.h"
#include "render/Surface.h"
#include "tests/ui/UITestSupport.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/Teams.h"
#include "gameplay/Weapons.h"
#include "ui/HUDBehaviors.h"

#include <limits>
#include <memory>
#include <vector>

using namespace BEHAVIOR;
using namespace BEHAVIOR::HUD;

namespace
{
// Both layout functions take the current coordinate first and two gaps next, where -1 means that
// side is not asked for. Images are placed by their centre, so half the size enters the sum: 800 -
// 10 - 50 = 740.
TEST(HUDRules, EdgeAndAnchorLayouts)
{
    // "MaintainPaintMeterBuffer" on a 100 x 40 image (half 50 x 20): right
    // 10, bottom 20.
    EXPECT_EQ(EdgePosition(0, -1, 10, 50, 800), 740.0f);
    EXPECT_EQ(EdgePosition(0, -1, 20, 20, 600), 560.0f);
    EXPECT_EQ(EdgePosition(0, -1, 10, 50, 1024), 964.0f);
    EXPECT_EQ(EdgePosition(0, -1, 20, 20, 768), 728.0f);
    EXPECT_EQ(EdgePosition(0, 5, 7, 50, 800), 55.0f) << "left wins over right";
    // With both gaps at -1 the current coordinate comes back unchanged.
    EXPECT_EQ(EdgePosition(33, -1, -1, 50, 800), 33.0f);
    // Text is placed by its left edge, so its whole width is subtracted: 800 - 0 - 120 = 680.
    EXPECT_EQ(EdgePositionText(0, -1, 0, 120, 800), 680.0f);
    // A 32 x 32 image right of a 64 x 32 anchor at x 700.
    EXPECT_EQ(BesidePosition(0, 700, -1, 0, 32, 16), 748.0f);
    // Neither side is asked for, so the coordinate stays at 20. The text case after it ignores the
    // text's own size of 24, because text hangs from its top edge: 18 + 18 + 0 = 36.
    EXPECT_EQ(BesidePosition(20, 20, -1, -1, 16, 16), 20.0f);
    // A text hung below the anchor's bottom edge.
    EXPECT_EQ(BesidePositionText(0, 18, -1, 0, 18, 24), 36.0f);
}

TEST(HUDRules, ReadOuts)
{
    // The last field shows hundredths, cut and not rounded: 73 gives 07, 9 gives 00 and 999 gives
    // 99. A field wider than two digits is printed whole, as with 123.
    EXPECT_EQ(TimerText(2, 5, 73), "02:05:07");
    EXPECT_EQ(TimerText(0, 0, 9), "00:00:00");
    EXPECT_EQ(TimerText(123, 59, 999), "123:59:99");
    EXPECT_EQ(LapText(0), "1");
    // The lap flag counts from zero and is cut to a whole number before one is added: 2.7 becomes
    // 2 and shows 3. Negative values show the first lap.
    EXPECT_EQ(LapText(2.7f), "3");
    EXPECT_EQ(LapText(-1.0f), "1");
    // This is the largest float below 2^31, so it still converts to int, and adding one still
    // fits. The next float up is 2^31 itself, which an int cannot hold.
    EXPECT_EQ(LapText(2147483520.0f), "2147483521");
    EXPECT_EQ(LapText(2147483648.0f), "1") << "beyond the int range";
    // A field outside the int range reads as zero, while a small negative one is printed as it is.
    EXPECT_EQ(TimerText(-2, 1e30f, -1e30f), "-2:00:00");
    struct SNozzle
    {
        int type;
        const char* texture;
    };
    for (const SNozzle& n : std::vector<SNozzle>{{0, "NozzleStandard"}, {5, "NozzleShotgun"}, {7, "NozzleRain"},
                                                 {8, "NozzleFlare"}, {3, "NozzleDefault"}, {-1, "NozzleDefault"}})
        EXPECT_STREQ(NozzleTextureName(n.type), n.texture) << n.type;
}

TEST(HUDRules, TeamBarsAndMeter)
{
    // Bars stand 32 apart starting at 688, so the fourth is at 688 + 3 * 32 = 784.
    EXPECT_EQ(TeamBarPosition(0, 2, 800, 96).x, 688.0f);
    EXPECT_EQ(TeamBarPosition(1, 2, 800, 96).x, 720.0f);
    EXPECT_EQ(TeamBarPosition(3, 4, 800, 96).x, 784.0f);
    EXPECT_EQ(TeamBarPosition(0, 4, 800, 96).y, 176.0f);
    // With eight teams every bar stays inside the window.
    for (int t = 0; t < 8; ++t)
    {
        // Keeping the 688 start would put the eighth bar at 688 + 7 * 32 = 912, outside an 800
        // wide window, so the row has to shift with the team count. The 12 is half of a 24 wide
        // bar.
        const float x = TeamBarPosition(t, 8, 800, 96).x;
        EXPECT_GT(x - 12, 0.0f) << t;
        EXPECT_LT(x + 12, 800.0f) << t;
    }
    float v[4];
    // The image shows a window half a texture high that slides with the share of paint: 0 to 0.5
    // when empty, 0.5 to 1 when full. Entries 0 and 3 are one edge, 1 and 2 the other.
    TeamBarTexV(0, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0.5f, 0, 0, 0.5f}));
    TeamBarTexV(1, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{1, 0.5f, 0.5f, 1}));
    // Half full slides the window by half of 0.5, giving 0.25 to 0.75.
    PaintMeterTexV(50, 100, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0.25f, 0.75f, 0.75f, 0.25f}));
    PaintMeterTexV(5, 0, v); // no capacity: an empty meter
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0, 0.5f, 0.5f, 0}));
    float c[3];
    // At phase 1 the colour is the complement of the base, at 0 the base itself, and at 1.5
    // halfway back between the two.
    FlashColour(1, 0, 0, 1.0f, c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 1, 1}));
    FlashColour(1, 0, 0, 0.0f, c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{1, 0, 0}));
    FlashColour(1, 0, 0, 1.5f, c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

class HUDBehaviors : public UITEST::CMenuFixture
{
protected:
    // The item is linked into the HUD and its surface is the item's only child, which is why tests
    // reach the image through mChild. A test that deletes an item must unlink it first.
    CHUDObject* MakeImage(const std::string& name, float w, float h)
    {
        auto* item = new CHUDObject(name, MATH::SVector2<float>(0, 0));
        item->LinkNewChildren(new GRAPHICS::COSurface("Image", w, h));
        HUD()->LinkNewChildren(item);
        return item;
    }
    // Each test works on its own copy, so state kept in a behaviour, such as mLastWeaponType,
    // starts fresh and the registry's instance is not touched.
    std::unique_ptr<CBehavior> Clone(const char* key) { return std::unique_ptr<CBehavior>(GetBehavior(key)->Clone()); }
};

TEST_F(HUDBehaviors, LayoutsFollowTheWindowAndTheLapCounter)
{
    CHUDObject* meter = MakeImage("Meter", 100, 40);
    auto edge = Clone("MaintainPaintMeterBuffer");
    edge->Execute(meter);
    EXPECT_EQ(meter->mPosition.x, 740.0f);
    EXPECT_EQ(meter->mPosition.y, 560.0f);

    CHUDObject* lap = MakeImage("LapCounter", 64, 32);
    auto corner = Clone("MaintainEdgeBufferLapCounter");
    corner->Execute(lap);
    EXPECT_EQ(lap->mPosition.x, 768.0f);
    EXPECT_EQ(lap->mPosition.y, 16.0f);
    CHUDObject* beside = MakeImage("Beside", 32, 32);
    beside->mPosition.y = 55;
    auto anchor = Clone("MaintainLapCountBuffer");
    anchor->Execute(beside);
    // Anchor centre plus the anchor's half width plus the object's own half width. Only x is
    // driven here, so the y of 55 survives.
    EXPECT_EQ(beside->mPosition.x, 768.0f + 32 + 16);
    EXPECT_EQ(beside->mPosition.y, 55.0f);
    // The anchor gone: the object stays where it is.
    lap->Unlink();
    delete lap;
    beside->mPosition.x = 1;
    anchor->Execute(beside);
    EXPECT_EQ(beside->mPosition.x, 1.0f);

    CHUDObject* scaled = MakeImage("Scaled", 400, 300);
    scaled->mPosition = MATH::SVector2<float>(400, 300);
    auto scale = Clone("HUDScaleImage");
    scale->Execute(scaled);
    EXPECT_EQ(scaled->mPosition.x, 400.0f);
    // At 800 x 600 the image keeps its size; the tolerance allows for rounding in the scale
    // factor.
    EXPECT_NEAR(static_cast<GRAPHICS::COSurface*>(scaled->mChild)->mWidth, 400.0f, 0.01f);
}

TEST_F(HUDBehaviors, WithoutALocalPlayerTheReadOutsStayAsTheyAre)
{
    CHUDObject* nozzle = MakeImage("Nozzle", 64, 64);
    nozzle->mPosition = MATH::SVector2<float>(5, 6);
    auto shows = Clone("AttachPlayerToCurrentNozzle");
    shows->Execute(nozzle);
    EXPECT_EQ(nozzle->mPosition.x, 5.0f);

    CHUDObject* bar = MakeImage("Bar", 24, 96);
    auto percent = Clone("PercentTeam1");
    ASSERT_TRUE(dynamic_cast<CPercentTeamBehavior*>(percent.get()));
    // Names count teams from one, mTeam from zero. The temporary clone lives until the end of this
    // statement, long enough for mTeam to be read.
    EXPECT_EQ(static_cast<CPercentTeamBehavior*>(Clone("PercentTeam8").get())->mTeam, 7);
    percent->Execute(bar);
    EXPECT_FALSE(bar->IsVisible()) << "a team not in play is hidden";

    CHUDObject* meter = MakeImage("PaintMeter", 48, 160);
    auto* surface = static_cast<GRAPHICS::COSurface*>(meter->mChild);
    auto paint = Clone("PaintMeter");
    paint->Execute(meter);
    // Without a player the meter shows the same window as an empty one, 0 to 0.5.
    EXPECT_EQ(surface->mTexCoords[1].y, 0.5f);
    EXPECT_EQ(surface->mTexCoords[0].y, 0.0f);
}

TEST_F(HUDBehaviors, ThePaintMeterFlashTimerGoesWithItsMeter)
{
    CBaseObject* timers = mManager->FindChild("Timers");
    CHUDObject* meter = MakeImage("PaintMeter", 48, 160);
    auto paint = Clone("PaintMeter");
    paint->Execute(meter);
    // The second run must find the timer made by the first and not add another.
    paint->Execute(meter);
    auto* timer = dynamic_cast<TIMER::CGameTimer*>(timers->FindChild("PaintMeterFlash"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->mNext, nullptr) << "one timer per meter";
    paint.reset();
    // Destroying the behaviour only marks the timer dead; the next frame removes it. The pointer
    // must not be used after that Frame call.
    EXPECT_TRUE(timer->IsDead());
    Frame();
    EXPECT_EQ(timers->FindChild("PaintMeterFlash"), nullptr);
}

TEST_F(HUDBehaviors, ReadOutsOfACarInAKnownState)
{
    auto* car = new CWorldObject("Car", MATH::SVector3<float>(0, 0, 0));
    mManager->mCurrentLevel->LinkNewChildren(car);
    auto* driver = new CDriverBehavior("PlayerBehavior", nullptr);
    car->AddBehavior(driver);
    ID::CIDManager& ids = ID::CIDManager::Instance();
    // Holding this ID is what makes the car the local player, so it comes before any read-out is
    // executed.
    ids.AcquireID(car, ID::ID_LOCAL_PLAYER);
    ASSERT_EQ(ids.GetLocalPlayer(), car);
    car->mFlags["Minutes"] = 2;
    car->mFlags["Seconds"] = 5;
    car->mFlags["Milliseconds"] = 73;
    car->mFlags["Team"] = 1;
    SetTeamCount(2);
    SetTeamColor(TColor(1, 0, 0), 0);
    SetTeamColor(TColor(0, 0, 1), 1);

    CHUDObject* timer = new CHUDObject("Timer", MATH::SVector2<float>(0, 0));
    timer->LinkNewChildren(new GRAPHICS::COText("Text", nullptr));
    HUD()->LinkNewChildren(timer);
    auto showTimer = Clone("AttachPlayerToRoundTimer");
    showTimer->Execute(timer);
    EXPECT_EQ(static_cast<GRAPHICS::COText*>(timer->mChild)->mText, "02:05:07");

    CHUDObject* nozzle = MakeImage("Nozzle", 64, 64);
    CHUDObject* left = MakeImage("NozzleArrowLeft", 32, 32);
    auto showNozzle = Clone("AttachPlayerToCurrentNozzle");
    showNozzle->Execute(nozzle);
    EXPECT_EQ(nozzle->mPosition.x, 128.0f);
    EXPECT_EQ(nozzle->mPosition.y, 520.0f);
    EXPECT_EQ(static_cast<CNozzleDisplayBehavior*>(showNozzle.get())->mLastWeaponType, 0);
    EXPECT_FALSE(left->IsVisible()) << "one loaded weapon: no arrows";
    driver->GetWeaponInventory()->GiveWeapon(WEAPON_SHOTGUN);
    showNozzle->Execute(nozzle);
    EXPECT_EQ(static_cast<CNozzleDisplayBehavior*>(showNozzle.get())->mLastWeaponType, int(WEAPON_SHOTGUN));
    EXPECT_TRUE(left->IsVisible());
    EXPECT_EQ(left->mPosition.x, 48.0f);

    CHUDObject* bar1 = MakeImage("Bar1", 24, 96);
    CHUDObject* bar3 = MakeImage("Bar3", 24, 96);
    // PercentTeam3 stands for index 2, which is out of play with two teams.
    auto team1 = Clone("PercentTeam1"), team3 = Clone("PercentTeam3");
    team1->Execute(bar1);
    team3->Execute(bar3);
    EXPECT_TRUE(bar1->IsVisible());
    EXPECT_FALSE(bar3->IsVisible());
    EXPECT_EQ(bar1->mPosition.x, 688.0f);
    auto* barImage = static_cast<GRAPHICS::COSurface*>(bar1->mChild);
    EXPECT_EQ(barImage->mColor.x, 1.0f);
    EXPECT_EQ(barImage->mTexCoords[0].y, 0.5f) << "no paint yet";

    CHUDObject* meter = MakeImage("PaintMeter", 48, 160);
    auto paint = Clone("PaintMeter");
    paint->Execute(meter);
    SWeapon* shotgun = driver->GetWeaponInventory()->GetCurrentWeapon();
    // The pointer leads into the inventory, so the meter sees the change on its next run: a
    // fraction of 0.5 gives the window 0.25 to 0.75.
    shotgun->ammo = shotgun->maxAmmo * 0.5f;
    paint->Execute(meter);
    auto* meterImage = static_cast<GRAPHICS::COSurface*>(meter->mChild);
    EXPECT_FLOAT_EQ(meterImage->mTexCoords[0].y, 0.25f);
    EXPECT_FLOAT_EQ(meterImage->mTexCoords[1].y, 0.75f);
    EXPECT_EQ(meterImage->mColor.z, 1.0f) << "the team's colour";

    // Flags a console line may set to any float: the read-outs show the
    // first lap, a zero clock and no team's colour.
    CHUDObject* lap = new CHUDObject("Lap", MATH::SVector2<float>(0, 0));
    lap->LinkNewChildren(new GRAPHICS::COText("Text", nullptr));
    HUD()->LinkNewChildren(lap);
    auto showLap = Clone("AttachPlayerToLapCounter");
    const float inf = std::numeric_limits<float>::infinity();
    // None of these values converts to an int, and such a conversion is undefined in C++, so the
    // read-outs have to check the range first.
    for (float bad : {1e30f, -1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN()})
    {
        for (const char* flag : {"Minutes", "Seconds", "Milliseconds", "Team", "LapCounter"})
            car->mFlags[flag] = bad;
        showTimer->Execute(timer);
        showLap->Execute(lap);
        paint->Execute(meter);
        EXPECT_EQ(static_cast<GRAPHICS::COText*>(timer->mChild)->mText, "00:00:00") << bad;
        EXPECT_EQ(static_cast<GRAPHICS::COText*>(lap->mChild)->mText, "1") << bad;
        // The car's former team is blue, with red and green at 0, so 1 in both shows that its
        // colour is no longer used.
        EXPECT_EQ(meterImage->mColor.x, 1.0f) << bad;
        EXPECT_EQ(meterImage->mColor.y, 1.0f) << bad;
    }
    ResetTeams();
}
}
