/*
 * Places and scales HUD images and texts against the window or the lap counter. A first-frame
 * function stores its margins in the behaviour and hands over to a per-frame Keep function through
 * Install, so the item goes on following the window size. The Keep functions only gather sizes and
 * leave the arithmetic to the functions in HUD, which touch no objects. Images are placed by their
 * centre and texts by their top left corner, which is why each rule exists twice.
 */
#include "ui/HUDBehaviors.h"

#include "core/GameLevel.h"
#include "core/HUDObject.h"
#include "render/Font.h"
#include "render/Surface.h"
#include "render/Text.h"
#include "ui/MenuFramework.h"
#include "ui/MenuPresentation.h"

namespace BEHAVIOR
{
namespace HUD
{
// A margin of 0 counts as set, and the low edge wins when both are. With a window of 800, an image
// of half size 32 and only far = 10, the centre lands at 800 - 32 - 10 = 758.
float EdgePosition(float current, float near, float far, float half, float window)
{
    if (near >= 0.0f)
        return half + near;
    if (far >= 0.0f)
        return window - half - far;
    return current;
}

float EdgePositionText(float current, float near, float far, float size, float window)
{
    // No size is added here, unlike for an image, because the position already is the text's near
    // corner.
    if (near >= 0.0f)
        return near;
    if (far >= 0.0f)
        return window - size - far;
    return current;
}

// The result is a centre, so both half sizes are needed to make the gap run from edge to edge.
// With the anchor at 400, half sizes 50 and 20 and after = 5, it is 400 + 5 + 50 + 20 = 475;
// before wins when both are set.
float BesidePosition(float current, float anchor, float before, float after, float anchorHalf, float half)
{
    if (before >= 0.0f)
        return anchor - before - anchorHalf - half;
    if (after >= 0.0f)
        return anchor + after + anchorHalf + half;
    return current;
}

float BesidePositionText(float current, float anchor, float before, float after, float anchorHalf, float size)
{
    if (before >= 0.0f)
        return anchor - before - anchorHalf - size;
    // The anchor is an image placed by its centre, so its half size still counts, while the text
    // begins right at the gap and needs nothing of its own.
    if (after >= 0.0f)
        return anchor + after + anchorHalf;
    return current;
}
}

namespace
{
struct SSize
{
    float w = 0.0f, h = 0.0f;
};

// Half the size of an object's image, 0 without one.
SSize HalfImage(CBaseObject* object)
{
    GRAPHICS::COSurface* s = MENU::SurfaceOf(object);
    return s ? SSize{s->mWidth * 0.5f, s->mHeight * 0.5f} : SSize{};
}

// A text's wrap width and its font's height, 0 without one.
SSize TextSize(CBaseObject* object)
{
    GRAPHICS::COText* t = MENU::TextOf(object);
    if (!t)
        return {};
    // The width is the wrap width, not the extent of the words shown, so a text at the right edge
    // does not shift when its contents change.
    return {static_cast<float>(t->mWrapWidth), static_cast<float>(t->mFont ? t->mFont->mHeight : 0)};
}

SSize Window()
{
    int w = 800, h = 600;
    MENU::WindowSize(w, h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Runs the per-frame function once now and keeps it from the next frame on.
void Install(CBehavior* self, CBaseObject* owner, TBehaviorFunc perFrame)
{
    // Set before the call, so a state function that perFrame might choose for itself would not be
    // overwritten.
    self->mStateFunc = perFrame;
    perFrame(self, owner);
}

void StartEdge(CBehavior* self, CBaseObject* owner, float top, float bottom, float right, TBehaviorFunc perFrame)
{
    auto* b = dynamic_cast<CEdgeBufferBehavior*>(self);
    if (!b)
    {
        // Margins have nowhere to go in a behaviour of another class, so it gives up for good
        // instead of trying again on the next frame.
        self->mStateFunc = nullptr;
        return;
    }
    // mLeft is not set here and keeps its default of -1, so mRight decides x.
    b->mTop = top;
    b->mBottom = bottom;
    b->mRight = right;
    Install(self, owner, perFrame);
}

void StartAnchor(CBehavior* self, CBaseObject* owner, float below, float rightOf, TBehaviorFunc perFrame)
{
    auto* b = dynamic_cast<CLapCounterBufferBehavior*>(self);
    if (!b)
    {
        self->mStateFunc = nullptr;
        return;
    }
    b->mBelow = below;
    b->mRightOf = rightOf;
    // The lap counter must already be in the HUD at this point. The pointer is taken once, and
    // LiveAnchor finds no match for a null one later, so the item would stay where it is.
    b->mAnchor = MENU::FindItem(MENU::CurrentHUD(), "LapCounter");
    Install(self, owner, perFrame);
}

// The anchor while it is still the level's "LapCounter"; null once gone.
CHUDObject* LiveAnchor(CLapCounterBufferBehavior* b)
{
    // The HUD is searched anew and only addresses are compared, so a counter that has been deleted
    // is not read through the old pointer.
    CHUDObject* anchor = MENU::FindItem(MENU::CurrentHUD(), "LapCounter");
    return anchor && anchor == b->mAnchor ? anchor : nullptr;
}
}

void MaintainEdgeBufferLapCounter(CBehavior* self, CBaseObject* owner)
{
    // Both margins are 0, so the image sits flush in the top right corner: one of 100 by 40 in a
    // window 800 wide is centred at (750, 20).
    StartEdge(self, owner, 0.0f, -1.0f, 0.0f, &KeepEdgeBuffer);
}

void MaintainLapTimerBuffer(CBehavior* self, CBaseObject* owner)
{
    // Only x is held; with top and bottom both below 0, y stays as it is.
    StartEdge(self, owner, -1.0f, -1.0f, 0.0f, &KeepEdgeBufferText);
}

void MaintainPaintMeterBuffer(CBehavior* self, CBaseObject* owner)
{
    StartEdge(self, owner, -1.0f, 20.0f, 10.0f, &KeepEdgeBuffer);
}

void MaintainLapCountBuffer(CBehavior* self, CBaseObject* owner)
{
    StartAnchor(self, owner, -1.0f, 0.0f, &KeepBesideAnchor);
}

void AttachLapTimerToLapCounter(CBehavior* self, CBaseObject* owner)
{
    // Only y follows the counter. Both sideways gaps are below 0, so x keeps the value it has.
    StartAnchor(self, owner, 0.0f, -1.0f, &KeepBesideAnchorText);
}

void KeepEdgeBuffer(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CEdgeBufferBehavior*>(self);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    if (!b || !item)
        return;
    // Sizes are read again on each run, so a resized window or a rescaled image moves the item at
    // the next one.
    const SSize half = HalfImage(item), window = Window();
    item->mPosition.x = HUD::EdgePosition(item->mPosition.x, b->mLeft, b->mRight, half.w, window.w);
    item->mPosition.y = HUD::EdgePosition(item->mPosition.y, b->mTop, b->mBottom, half.h, window.h);
}

void KeepEdgeBufferText(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CEdgeBufferBehavior*>(self);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    if (!b || !item)
        return;
    const SSize size = TextSize(item), window = Window();
    item->mPosition.x = HUD::EdgePositionText(item->mPosition.x, b->mLeft, b->mRight, size.w, window.w);
    item->mPosition.y = HUD::EdgePositionText(item->mPosition.y, b->mTop, b->mBottom, size.h, window.h);
}

void KeepBesideAnchor(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CLapCounterBufferBehavior*>(self);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    CHUDObject* anchor = b ? LiveAnchor(b) : nullptr;
    if (!item || !anchor)
        return;
    const SSize half = HalfImage(item), anchorHalf = HalfImage(anchor);
    item->mPosition.x =
        HUD::BesidePosition(item->mPosition.x, anchor->mPosition.x, b->mLeftOf, b->mRightOf, anchorHalf.w, half.w);
    item->mPosition.y =
        HUD::BesidePosition(item->mPosition.y, anchor->mPosition.y, b->mAbove, b->mBelow, anchorHalf.h, half.h);
}

void KeepBesideAnchorText(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CLapCounterBufferBehavior*>(self);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    CHUDObject* anchor = b ? LiveAnchor(b) : nullptr;
    if (!item || !anchor)
        return;
    const SSize size = TextSize(item), anchorHalf = HalfImage(anchor);
    item->mPosition.x = HUD::BesidePositionText(item->mPosition.x, anchor->mPosition.x, b->mLeftOf, b->mRightOf,
                                                anchorHalf.w, size.w);
    item->mPosition.y =
        HUD::BesidePositionText(item->mPosition.y, anchor->mPosition.y, b->mAbove, b->mBelow, anchorHalf.h, size.h);
}

void HUDScaleImage(CBehavior* self, CBaseObject* owner)
{
    auto* b = dynamic_cast<CHUDScaleImageBehavior*>(self);
    auto* item = dynamic_cast<CHUDObject*>(owner);
    GRAPHICS::COSurface* image = MENU::SurfaceOf(item);
    // Cleared before the checks so that this runs once. The position below is multiplied in place,
    // and a second run would scale it again.
    self->mStateFunc = nullptr;
    if (!b || !item || !image)
        return;
    const SSize window = Window();
    // The window's width cancels out, leaving the image's width times LAYOUT_X_FACTOR. Execute
    // multiplies that by the current window width to get the size back.
    b->mRelativeWidth = image->mWidth / window.w * (window.w * LAYOUT_X_FACTOR);
    b->mRelativeHeight = image->mHeight / window.h * (window.h * LAYOUT_Y_FACTOR);
    item->mPosition.x = item->mPosition.x * window.w * LAYOUT_X_FACTOR;
    item->mPosition.y = item->mPosition.y * window.h * LAYOUT_Y_FACTOR;
}

void CHUDScaleImageBehavior::Execute(CBaseObject* owner)
{
    // The base call has to come first: on the first frame it runs HUDScaleImage, which fills in
    // the two factors. While they are still 0 the image would get no size.
    CBehavior::Execute(owner);
    GRAPHICS::COSurface* image = MENU::SurfaceOf(owner);
    if (!image)
        return;
    const SSize window = Window();
    image->mWidth = window.w * mRelativeWidth;
    image->mHeight = window.h * mRelativeHeight;
    // The display list holds the drawing for the former size and has to go whenever the size is
    // written.
    image->DeleteDisplayList();
}
}
