/*
 * Turns race state into what the HUD draws: text for laps and times, positions for team bars and
 * nozzle arrows, and texture coordinates and colours for the meters. The functions in HUD compute
 * from plain values and touch no object, while the behaviours fetch the state, call them and write
 * the results to the owner. An Attach function runs first as a behaviour's state function, stores
 * the local car and puts a Show function in its place. Cars and timers kept between frames are
 * checked by address before they are used, since they may be gone by then.
 */
#include "ui/HUDBehaviors.h"

#include "core/GameTimer.h"
#include "core/HUDObject.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "core/math/Checked.h"
#include "gameplay/Teams.h"
#include "render/Surface.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "ui/HUDRaceState.h"
#include "ui/MenuFramework.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace BEHAVIOR
{
namespace HUD
{
// The upper limit is INT_MAX - 1 so that adding one cannot overflow. A counter of 2 gives "3", and
// -1 falls back to 0 and gives "1".
std::string LapText(float lapCounter)
{
    // Shown from one; a counter that is no lap shows the first.
    return std::to_string(MATH::CheckedIntOr(lapCounter, 0, INT_MAX - 1, 0) + 1);
}

std::string TimerText(float minutes, float seconds, float milliseconds)
{
    const auto field = [](double v) { return MATH::CheckedIntOr(v, INT_MIN, INT_MAX, 0); };
    char text[48];
    // A tenth of the milliseconds is hundredths of a second, so 1, 5 and 250 give "01:05:25".
    // Three ints of up to 11 characters, two colons and the terminator need 36 bytes, which the
    // buffer holds.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", field(minutes), field(seconds), field(milliseconds * 0.1f));
    return text;
}

const char* NozzleTextureName(int weaponType)
{
    switch (weaponType)
    {
    case 0: return "NozzleStandard";
    case 5: return "NozzleShotgun";
    case 7: return "NozzleRain";
    case 8: return "NozzleFlare";
    default: return "NozzleDefault";
    }
}

MATH::SVector2<float> TeamBarPosition(int team, int teamsShown, int width, float imageHeight)
{
    // Four bars stand at the right edge; more teams move the row left so
    // that every bar stays inside the window.
    const int slots = std::max(4, teamsShown);
    // Bars stand 32 apart, centred in their slots. In a window 800 wide with up to four teams,
    // team 0 is at 688 and team 3 at 784; with six teams, team 0 moves to 624.
    return {static_cast<float>(width - (slots - team) * 32 + 16), 128.0f + imageHeight * 0.5f};
}

void TeamBarTexV(float share, float v[4])
{
    // The quad shows half of the texture's height, and the share slides that half along: 0 spans v
    // from 0 to 0.5, and 1 spans 0.5 to 1. The top corners take the larger v here, the reverse of
    // PaintMeterTexV.
    const float f = share * 0.5f;
    v[0] = 0.5f + f;
    v[1] = f;
    v[2] = f;
    v[3] = 0.5f + f;
}

void PaintMeterTexV(float ammo, float capacity, float v[4])
{
    // A capacity of 0 counts as empty, which also avoids the division. With 25 of 100, f is 0.125,
    // so v runs from 0.125 at the top to 0.625 at the bottom.
    const float f = capacity > 0.0f ? ammo / capacity * 0.5f : 0.0f;
    v[0] = f;
    v[1] = 0.5f + f;
    v[2] = 0.5f + f;
    v[3] = f;
}

void FlashColour(float r, float g, float b, float t, float out[3])
{
    // k climbs from 0 to 1 and falls back, so the colour goes from its own value to its inverse
    // and returns. A channel of 0.25 reads 0.25 at t = 0, 0.75 at t = 1 and 0.25 again at t = 2.
    const float k = t <= 1.0f ? t : 2.0f - t;
    out[0] = std::fabs(r - k);
    out[1] = std::fabs(g - k);
    out[2] = std::fabs(b - k);
}
}

namespace
{
// The frame's flash time: the timer's value, started again after 2 s.
constexpr double FLASH_CYCLE = 2.0;

void SetTexV(GRAPHICS::COSurface* image, const float v[4])
{
    for (int i = 0; i < 4; ++i)
        image->mTexCoords[i].y = v[i];
    // A compiled display list keeps the coordinates it was built with, so it has to go whenever
    // they change.
    image->DeleteDisplayList();
}

void SetOpaqueColour(GRAPHICS::COBase* graphics, float r, float g, float b)
{
    const float colour[4] = {r, g, b, 1.0f};
    graphics->SetColor(colour);
}

CBaseObject* TimersNode()
{
    return CObjectManager::sManager ? CObjectManager::sManager->FindChild("Timers") : nullptr;
}

// The timer while it is still a child of "Timers", or null.
TIMER::CGameTimer* LiveTimer(TIMER::CGameTimer* timer)
{
    // Only addresses are compared and the timer itself is never read, so a pointer to a deleted
    // timer may be passed in. Null matches no child.
    CBaseObject* timers = TimersNode();
    for (CBaseObject* c = timers ? timers->mChild : nullptr; c; c = c->mNext)
        if (c == timer)
            return timer;
    return nullptr;
}

// Takes the local player; the state function moves on once there is one.
template <class TDisplay>
void AttachPlayer(CBehavior* self, CBaseObject* owner, TBehaviorFunc perFrame, bool waitForPlayer)
{
    auto* b = dynamic_cast<TDisplay*>(self);
    if (!b)
    {
        self->mStateFunc = nullptr;
        return;
    }
    b->mPlayer = HUD::LocalPlayer();
    // Returning here leaves the state function in place, so the lookup is repeated on the next
    // call.
    if (waitForPlayer && !b->mPlayer)
        return;
    self->mStateFunc = perFrame;
    // Called at once so that the read-out is filled in the same frame as the switch.
    perFrame(self, owner);
}
}

void AttachPlayerToLapCounter(CBehavior* self, CBaseObject* owner)
{
    AttachPlayer<CLapDisplayBehavior>(self, owner, &ShowLapCount, false);
}

void AttachPlayerToHudTimer(CBehavior* self, CBaseObject* owner)
{
    AttachPlayer<CTimerDisplayBehavior>(self, owner, &ShowTimer, false);
}

void AttachPlayerToRoundTimer(CBehavior* self, CBaseObject* owner)
{
    AttachPlayer<CTimerDisplayBehavior>(self, owner, &ShowTimer, true);
}

void AttachPlayerToCurrentNozzle(CBehavior* self, CBaseObject* owner)
{
    AttachPlayer<CNozzleDisplayBehavior>(self, owner, &ShowCurrentNozzle, true);
}

void ShowLapCount(CBehavior*, CBaseObject* owner)
{
    CWorldObject* player = HUD::LocalPlayer();
    GRAPHICS::COText* text = MENU::TextOf(owner);
    if (!player || !text)
        return;
    text->mText = HUD::LapText(player->mFlags["LapCounter"]);
}

void ShowTimer(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CTimerDisplayBehavior*>(self);
    GRAPHICS::COText* text = MENU::TextOf(owner);
    // The car was stored in an earlier frame, so IsRacePlayer must come before its flags are read.
    // On failure the text keeps its last value.
    if (!b || !HUD::IsRacePlayer(b->mPlayer) || !text)
        return;
    auto& flags = b->mPlayer->mFlags;
    text->mText = HUD::TimerText(flags["Minutes"], flags["Seconds"], flags["Milliseconds"]);
}

void ShowCurrentNozzle(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CNozzleDisplayBehavior*>(self);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    HUD::SDriverState driver;
    if (!b || !item || !HUD::IsRacePlayer(b->mPlayer) || !HUD::ReadDriverState(b->mPlayer, false, driver))
        return;
    // The texture is set only when the weapon changes. The stored type starts at -1, so a first
    // weapon of type 0 still counts as a change.
    if (driver.weaponType != b->mLastWeaponType)
    {
        b->mLastWeaponType = driver.weaponType;
        if (GRAPHICS::COBase* graphics = MENU::GraphicsOf(item))
            graphics->SetTexture(HUD::NozzleTextureName(driver.weaponType));
    }
    int w = 800, h = 600;
    MENU::WindowSize(w, h);
    const float y = static_cast<float>(h - 80);
    item->mPosition = MATH::SVector2<float>(128.0f, y);
    CBaseObject* hud = MENU::CurrentHUD();
    CHUDObject* left = MENU::FindItem(hud, "NozzleArrowLeft");
    CHUDObject* right = MENU::FindItem(hud, "NozzleArrowRight");
    const bool choice = driver.loadedWeapons > 1;
    // The arrows sit 80 to either side of the nozzle image at x = 128, and show only when there is
    // another loaded weapon to switch to.
    for (auto [arrow, x] : {std::pair{left, 48.0f}, std::pair{right, 208.0f}})
    {
        if (!arrow)
            continue;
        if (choice)
        {
            arrow->mState |= OBJECT_STATE_VISIBLE;
            arrow->mPosition = MATH::SVector2<float>(x, y);
        }
        else
            arrow->mState &= ~OBJECT_STATE_VISIBLE;
    }
}

void CPercentTeamBehavior::Execute(CBaseObject* owner)
{
    CBehavior::Execute(owner);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    if (!item)
        return;
    const int teams = HUD::TeamsInPlay();
    // Teams count from 0, so with two in play the bars of teams 2 and 3 are hidden. The flag is
    // set again below, which brings a bar back if the number of teams grows.
    if (mTeam >= teams)
    {
        item->mState &= ~OBJECT_STATE_VISIBLE;
        return;
    }
    item->mState |= OBJECT_STATE_VISIBLE;
    GRAPHICS::COSurface* image = MENU::SurfaceOf(item);
    if (!image)
        return;
    int w = 800, h = 600;
    MENU::WindowSize(w, h);
    item->mPosition = HUD::TeamBarPosition(mTeam, teams, w, image->mHeight);
    const HUD::SColour c = HUD::TeamColour(mTeam);
    SetOpaqueColour(image, c.r, c.g, c.b);
    float v[4];
    HUD::TeamBarTexV(HUD::TeamShare(mTeam), v);
    SetTexV(image, v);
}

void PaintMeter(CBehavior* self, CBaseObject* owner)
{
    GRAPHICS::COSurface* image = MENU::SurfaceOf(owner);
    if (image)
    {
        // Corners 1 and 2 are the bottom ones; 0.5 is the value PaintMeterTexV gives them for an
        // empty meter.
        image->mTexCoords[1].y = 0.5f;
        image->mTexCoords[2].y = 0.5f;
        image->DeleteDisplayList();
    }
    auto* b = dynamic_cast<CPaintMeterBehavior*>(self);
    if (!b)
    {
        self->mStateFunc = nullptr;
        return;
    }
    b->mPlayer = HUD::LocalPlayer();
    if (!b->mPlayer)
        return;
    auto* car = dynamic_cast<GRAPHICS::COBase*>(b->mPlayer->mChild);
    auto* skin = car ? dynamic_cast<GRAPHICS::CRColoredSkin*>(car->mTexture) : nullptr;
    if (image && skin)
        SetOpaqueColour(image, skin->mColor[0], skin->mColor[1], skin->mColor[2]);
    // Reached only once there is a local player, so the setup is retried until then and afterwards
    // does not run again.
    self->mStateFunc = nullptr;
}

CPaintMeterBehavior::~CPaintMeterBehavior()
{
    // The timer is marked dead rather than deleted, because it is still linked among the children
    // of "Timers".
    if (TIMER::CGameTimer* timer = LiveTimer(mFlashTimer))
        timer->mState |= OBJECT_STATE_DEAD;
}

void CPaintMeterBehavior::Execute(CBaseObject* owner)
{
    CBehavior::Execute(owner);
    if (!LiveTimer(mFlashTimer))
    {
        // Cleared first, so that without a "Timers" node the pointer stays null and the meter
        // keeps the plain team colour instead of reading a timer that is gone.
        mFlashTimer = nullptr;
        if (CBaseObject* timers = TimersNode())
        {
            mFlashTimer = new TIMER::CGameTimer("PaintMeterFlash");
            timers->LinkNewChildren(mFlashTimer);
        }
    }
    CWorldObject* player = HUD::LocalPlayer();
    GRAPHICS::COSurface* image = MENU::SurfaceOf(owner);
    HUD::SDriverState driver;
    if (!player || !image || !HUD::ReadDriverState(player, true, driver))
        return;
    const HUD::SColour team = HUD::TeamColour(TeamOf(player));
    float colour[3] = {team.r, team.g, team.b};
    if (driver.infinitePaint && mFlashTimer)
    {
        double t = mFlashTimer->GetValue();
        // FlashColour needs t within 0 to 2; at 2.5 its k would be -0.5 and the colour would leave
        // the cycle.
        if (t > FLASH_CYCLE)
        {
            mFlashTimer->SetValue(0.0);
            t = 0.0;
        }
        HUD::FlashColour(team.r, team.g, team.b, static_cast<float>(t), colour);
    }
    SetOpaqueColour(image, colour[0], colour[1], colour[2]);
    float v[4];
    HUD::PaintMeterTexV(driver.ammo, driver.maxAmmo, v);
    SetTexV(image, v);
}
}
