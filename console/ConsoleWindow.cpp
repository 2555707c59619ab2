// The console window's mouse handling: focus, the frame's buttons, moving,
// resizing, the scroll bar, double clicks, maximising, rolling up, the two
// display modes and the adjustment to a new screen size.
#include "console/ConsoleLib.h"
#include "console/ConsoleSkin.h"
#include "platform/base/Clock.h"

#include <algorithm>

namespace CONSOLE
{
namespace
{
// Milliseconds, because mDoubleClickTime and mRepeatInterval are compared with differences of this
// value.
double NowMs() { return PLATFORM::GetClock().Seconds() * 1000.0; }
}

// Runs one of the skin's hit tests, but answers false unless the console is fully open and has a
// skin. Callers need no state check of their own, and no button or title bar reacts while the
// console is still opening.
bool CConsoleLib::SkinOver(bool (CConsoleSkin::*test)() const) const
{
    return mState == StateOpen && mSkin && (mSkin.get()->*test)();
}

// The pointer and button fields must be set before this call, and the call must come before a
// SkinOver test, or the answer belongs to the previous event.
void CConsoleLib::SyncSkinPointer()
{
    if (!mSkin)
        return;
    // The hit tests need the frame where it is now, also before the first frame.
    mSkin->Layout(mX, WindowTop(), mWidth, mHeight);
    mSkin->SetScrollBar(ScrollPosition(), ScrollSize());
    // The console measures y downwards from the top of the screen and the skin upwards from the
    // bottom, so y is flipped: on a 600-high screen a pointer at 40 is passed as 560.
    mSkin->SetPointer(mPointerX, mScreenHeight - mPointerY, mLeftHeld, mMiddleHeld, mRightHeld);
}

// The window's top edge in the skin's upward y, pushed up while mProgress is below 1. With a
// screen height of 600, mY 100 and mHeight 200 it gives 500 when fully open, 650 at half progress
// and 800 at zero, where the whole window lies just above the screen.
int CConsoleLib::WindowTop() const
{
    return mScreenHeight - mY + static_cast<int>((1.0f - mProgress) * static_cast<float>(mY + mHeight));
}

// Numbers the corners 1 top left, 2 top right, 3 bottom left and 4 bottom right, the numbers
// MouseMove switches on. In a window narrower than CornerSize a point can count as both left and
// right; the left corner then wins because it is tested first.
int CConsoleLib::CornerHit() const
{
    if (mState != StateOpen || mRolledUp)
        return 0;
    const int px = mPointerX, py = mPointerY;
    const bool left = Within(px, mX, mX + CornerSize);
    const bool right = Within(px, mX + mWidth - CornerSize, mX + mWidth);
    const bool top = Within(py, mY, mY + CornerSize);
    const bool bottom = Within(py, mY + mHeight - CornerSize, mY + mHeight);
    if (top && left)
        return 1;
    if (top && right)
        return 2;
    if (bottom && left)
        return 3;
    if (bottom && right)
        return 4;
    return 0;
}

// Tells which pointer coordinates lie on the screen: 1 both, 2 y alone, 3 x alone, 0 neither.
// MouseMove uses it to go on moving the window along the axis that is still valid.
int CConsoleLib::ScreenHit(int x, int y) const
{
    const bool inX = Within(x, 0, mScreenWidth);
    const bool inY = Within(y, 0, mScreenHeight);
    if (inX && inY)
        return 1;
    if (inY)
        return 2;
    if (inX)
        return 3;
    return 0;
}

// A positive grab first records how far the thumb's centre is from the press; zero or less keeps
// the recorded distance. So a press on the thumb does not make it jump, while a press elsewhere on
// the track, with mThumbGrab at 0, brings its centre to the pointer.
void CConsoleLib::ScrollToPointer(int py, int pressY, int grab)
{
    const int up = mSkin ? mSkin->UpButtonHeight() : 0;
    const int down = mSkin ? mSkin->DownButtonHeight() : 0;
    const int scroller = mSkin ? mSkin->ScrollerHeight() : 0;
    if (grab > 0)
    {
        const int centre = mScreenHeight - (mSkin ? mSkin->ScrollerCentre() : 0);
        mThumbGrab = pressY >= 0 ? centre - pressY : 0;
    }
    const int track = mHeight - down - up - scroller;
    // A track with no length to move along cannot say where the text is.
    if (track <= 0)
        return;
    // Measured from the thumb centre's lowest place, so it is negative further up, and the
    // negative row difference makes the offset positive. With mY 100, mHeight 200, buttons of 10
    // and a thumb of 20, the track is 160 and the lowest centre 280. A centre at 200 gives -80;
    // with 20 of 100 rows visible, -80 * -80 / 160 = 40, half of the possible 80.
    const long long along = static_cast<long long>(py + mThumbGrab) - (mY + mHeight - up - scroller / 2);
    const int offset = static_cast<int>(along * (mVisibleRows - mTotalPieces) / track);
    // When all the text fits, the difference is negative; the inner max keeps the upper bound at
    // 0, since clamp needs its bounds in order.
    mScrollOffset = std::clamp(offset, 0, std::max(0, mTotalPieces - mVisibleRows));
}

void CConsoleLib::PlaceWindowAt(int x, int y)
{
    mX = x;
    mY = y;
}

// Button 0 is left, 1 middle and 2 right, and a buttonState of 0 means pressed. Returns 1 when the
// console takes the event and 0 when it does not.
int CConsoleLib::MouseButton(int button, int buttonState, int x, int y)
{
    if (mState != StateOpen && mState != StateOpening)
        return 0;
    const bool press = buttonState == 0;
    if (button == 0)
        mLeftHeld = press ? 1 : 0;
    else if (button == 1)
        mMiddleHeld = press ? 1 : 0;
    else if (button == 2)
        mRightHeld = press ? 1 : 0;
    mPointerX = x;
    mPointerY = y;
    SyncSkinPointer();
    // Focus is decided on the press alone. A release keeps that answer, so a drag that ends
    // outside the window is still finished here.
    if (press)
        mInputActive = mSkin && mSkin->Inside();
    if (!mInputActive)
        return 0;

    const double now = NowMs();
    if (button == 2)
    {
        if (press)
        {
            mDragX = x;
            mDragY = y;
            mRightDown = true;
            mDraggingThumb = SkinOver(&CConsoleSkin::OverScroller);
            // On the track a right press scrolls the text; elsewhere inside the window it starts a
            // move, so the title bar is not needed for that.
            if (SkinOver(&CConsoleSkin::OverTrack))
            {
                ScrollToPointer(y, y, mDraggingThumb ? 1 : 0);
                mDraggingThumb = true;
            }
            else if (mSkin->Inside())
                mMoving = true;
            mDragStartX = mX;
            mDragStartY = mY;
            mDragStartWidth = mWidth;
            mDragStartHeight = mHeight;
        }
        else
        {
            mThumbGrab = 0;
            mRightDown = false;
            mMoving = false;
            mDraggingThumb = false;
        }
        return 1;
    }
    if (button != 0)
        return 1;
    if (press)
    {
        // Starting the repeat clock at the press makes RepeatScroll wait a full interval after the
        // first Scroll.
        mLastRepeatTime = now;
        mRepeating = false;
        mLeftDown = true;
        mDragX = x;
        mDragY = y;
        if (SkinOver(&CConsoleSkin::OverCloseButton) || SkinOver(&CConsoleSkin::OverMaximiseButton) ||
            SkinOver(&CConsoleSkin::OverRollUpButton))
            return 1; // they act on release
        if (SkinOver(&CConsoleSkin::OverUpButton))
        {
            Scroll(0);
            return 1;
        }
        if (SkinOver(&CConsoleSkin::OverDownButton))
        {
            Scroll(1);
            return 1;
        }
        mDraggingThumb = SkinOver(&CConsoleSkin::OverScroller);
        // A maximised window gets no resize corner. The corner is tested before the title bar, so
        // it wins where the two overlap.
        mResizeCorner = mMaximised ? 0 : CornerHit();
        if (mResizeCorner != 0)
        {
            mResizing = true;
            mMoving = false;
        }
        else if (SkinOver(&CConsoleSkin::OverTitleBar))
        {
            mMoving = true;
            mResizing = false;
        }
        else if (SkinOver(&CConsoleSkin::OverTrack))
        {
            ScrollToPointer(y, y, mDraggingThumb ? 1 : 0);
            mDraggingThumb = true;
        }
        // MouseMove computes from these starting values and not from its last step, so ignored
        // moves leave no lasting gap between pointer and window.
        mDragStartX = mX;
        mDragStartY = mY;
        mDragStartWidth = mWidth;
        mDragStartHeight = mHeight;
        return 1;
    }

    mThumbGrab = 0;
    if (SkinOver(&CConsoleSkin::OverCloseButton))
        Close();
    else if (SkinOver(&CConsoleSkin::OverMaximiseButton))
        ToggleMaximise();
    else if (SkinOver(&CConsoleSkin::OverRollUpButton))
        ToggleRollUp();
    // Double clicks are measured from release to release: with mDoubleClickTime at 400, releases
    // at 1000 and 1300 make one.
    if (now - mLastReleaseTime < mDoubleClickTime)
    {
        mRepeating = false;
        // A release that just closed the console is no double click on it.
        if (SkinOver(&CConsoleSkin::OverTitleBar))
            ToggleMaximise();
        else if (mState == StateOpen && mSkin->Inside())
            ToggleDisplayMode();
    }
    else
    {
        mRepeating = false;
        mLastReleaseTime = now;
    }
    // A left release ends every drag, including one begun with the right button, which then needs
    // a new press.
    mMoving = mResizing = mDraggingThumb = false;
    mResizeCorner = 0;
    mLeftDown = mMiddleDown = mRightDown = false;
    mLeftHeld = mMiddleHeld = mRightHeld = 0;
    // The held buttons were just cleared and a toggle may have changed the rectangle, so the skin
    // is told again.
    SyncSkinPointer();
    return 1;
}

int CConsoleLib::MouseMove(int x, int y)
{
    mPointerX = x;
    mPointerY = y;
    SyncSkinPointer();
    const bool window = mState == StateOpen && mDisplayMode == DisplayWindow;
    const int hit = ScreenHit(x, y);
    if (mLeftDown)
    {
        // Scrolling stands outside the window check below, so the thumb can also be dragged in the
        // drop-down mode.
        if (mDraggingThumb)
            ScrollToPointer(y, -1, -1);
        if (window && hit != 0)
        {
            if (mMoving && !mMaximised)
            {
                if (hit == 1 || hit == 3)
                    mX = mDragStartX + (x - mDragX);
                if (hit == 1 || hit == 2)
                    mY = mDragStartY + (y - mDragY);
            }
            else if (mResizing)
            {
                const int dx = x - mDragX, dy = y - mDragY;
                switch (mResizeCorner)
                {
                case 1:
                    // Dragging a left or top edge changes size and position together, so the
                    // opposite edge stays put. From mX 100 and width 400, dx 30 gives width 370
                    // and mX 130, with the right edge still at 500.
                    SetSize(mDragStartWidth - dx, mDragStartHeight - dy);
                    if (!mMaximised)
                        PlaceWindowAt(mDragStartX + dx, mDragStartY + dy);
                    break;
                case 2:
                    SetSize(mDragStartWidth + dx, mDragStartHeight - dy);
                    if (!mMaximised && mDragStartHeight - dy > 30)
                        mY = mDragStartY + dy;
                    break;
                case 3:
                {
                    // The left edge follows the pointer only if SetSize returned 0; otherwise the
                    // window would slide sideways without changing width.
                    const int rejected = SetSize(mDragStartWidth - dx, mDragStartHeight + dy);
                    if (!mMaximised && rejected == 0 && mDragStartWidth - dx > 20)
                        mX = mDragStartX + dx;
                    break;
                }
                case 4:
                    SetSize(mDragStartWidth + dx, mDragStartHeight + dy);
                    break;
                default:
                    break;
                }
            }
        }
        return 1;
    }
    if (mRightDown)
    {
        if (window && hit != 0 && mMoving && !mMaximised)
        {
            if (hit == 1 || hit == 3)
                mX = mDragStartX + (x - mDragX);
            if (hit == 1 || hit == 2)
                mY = mDragStartY + (y - mDragY);
        }
        return 1;
    }
    return 0;
}

// Meant to be called again and again while the left button is held; it scrolls when the pointer
// rests on an arrow button.
void CConsoleLib::RepeatScroll()
{
    if (!mLeftDown)
        return;
    const double now = NowMs();
    if (now - mLastRepeatTime <= mRepeatInterval)
        return;
    // Counted from now, not from the missed due time, so a long pause gives one step and no burst.
    mLastRepeatTime = now;
    mRepeating = true;
    if (mState != StateOpen)
        return;
    if (SkinOver(&CConsoleSkin::OverUpButton))
        Scroll(0);
    else if (SkinOver(&CConsoleSkin::OverDownButton))
        Scroll(1);
}

// A size of zero or less keeps the old value for that axis. An ordinary window is only shrunk to
// fit, without being moved or enlarged: with screen width 800, mX 100, bar 16 and right frame 4,
// 680 is left, so a width of 700 becomes 680 and one of 500 stays.
void CConsoleLib::Resize(int screenWidth, int screenHeight)
{
    if (screenWidth > 0)
        mScreenWidth = screenWidth;
    if (screenHeight > 0)
        mScreenHeight = screenHeight;
    const int bar = mSkin ? mSkin->ScrollBarWidth() : 0;
    if (mDisplayMode == DisplayDropDown)
        SetSize(mScreenWidth - bar, mScreenHeight / 2);
    else if (mMaximised)
        ApplyMaximisedRect();
    else
    {
        const int right = mSkin ? mSkin->RightFrame() : 0;
        const int bottom = mSkin ? mSkin->BottomFrame() : 0;
        const int fitWidth = mScreenWidth - bar - right - mX;
        const int fitHeight = mScreenHeight - bottom - mY;
        SetSize(fitWidth < mWidth ? fitWidth : mWidth, fitHeight < mHeight ? fitHeight : mHeight);
    }
    Recount();
}

// Fills the screen while leaving room for the scroll bar and for the title on whichever side the
// skin puts it. With the title on top, 20 high, and a 16-wide bar on the left of an 800 by 600
// screen, the result is mX 16, mY 20, width 784 and height 580.
void CConsoleLib::ApplyMaximisedRect()
{
    const int bar = mSkin ? mSkin->ScrollBarWidth() : 0;
    const int leftOffset = mSkin && mSkin->ScrollBarOnLeft() ? bar : 0;
    const int top = mSkin ? mSkin->TopFrame() : 0;
    const int bottom = mSkin ? mSkin->BottomFrame() : 0;
    const int left = mSkin ? mSkin->LeftFrame() : 0;
    const int right = mSkin ? mSkin->RightFrame() : 0;
    switch (mSkin ? mSkin->TitleSide() : SideNone)
    {
    case SideTop:
        mX = leftOffset;
        mY = top;
        SetSize(mScreenWidth - bar, mScreenHeight - top);
        break;
    case SideBottom:
        mX = leftOffset;
        mY = 0;
        SetSize(mScreenWidth - bar, mScreenHeight - bottom);
        break;
    case SideLeft:
        mX = left + leftOffset;
        mY = 0;
        SetSize(mScreenWidth - left - bar, mScreenHeight);
        break;
    case SideRight:
        mX = leftOffset;
        mY = 0;
        SetSize(mScreenWidth - right - bar, mScreenHeight);
        break;
    default:
        mX = leftOffset;
        mY = 0;
        SetSize(mScreenWidth - bar, mScreenHeight);
        break;
    }
}

void CConsoleLib::Maximise()
{
    if (mDisplayMode != DisplayWindow || mMaximised)
        return;
    // Saved before ApplyMaximisedRect overwrites the rectangle. The check above also keeps a
    // second call from saving the maximised rectangle as the one to restore.
    mSavedX = mX;
    mSavedY = mY;
    mSavedWidth = mWidth;
    mSavedHeight = mHeight;
    ApplyMaximisedRect();
    if (mSkin)
        mSkin->SetMaximised(true);
    mMaximised = true;
    Recount();
}

void CConsoleLib::Restore()
{
    if (mDisplayMode != DisplayWindow || !mMaximised)
        return;
    if (mSkin)
        mSkin->SetMaximised(false);
    mMaximised = false;
    mX = mSavedX;
    mY = mSavedY;
    SetSize(mSavedWidth, mSavedHeight);
    Recount();
}

void CConsoleLib::ToggleMaximise()
{
    if (mMaximised)
        Restore();
    else
        Maximise();
}

// Leaves mHeight alone, so unrolling needs no saved size.
void CConsoleLib::ToggleRollUp()
{
    mRolledUp = !mRolledUp;
    if (mSkin)
        mSkin->SetRolledUp(mRolledUp);
}

// mMaximised survives the drop-down mode, where Maximise and Restore do nothing, so coming back
// gives a maximised window again. Asking for the current mode has no effect.
void CConsoleLib::SetDisplayMode(int mode)
{
    const int bar = mSkin ? mSkin->ScrollBarWidth() : 0;
    if (mDisplayMode == DisplayWindow && mode == DisplayDropDown)
    {
        // The saved rectangle is shared with Maximise; if the window is maximised it already holds
        // the normal size and must not be replaced.
        if (!mMaximised)
        {
            mSavedX = mX;
            mSavedY = mY;
            mSavedWidth = mWidth;
            mSavedHeight = mHeight;
        }
        mY = 0;
        mX = mSkin && mSkin->ScrollBarOnLeft() ? bar : 0;
        mDisplayMode = DisplayDropDown;
        SetSize(mScreenWidth - bar, mScreenHeight / 2);
    }
    else if (mDisplayMode == DisplayDropDown && mode == DisplayWindow)
    {
        mDisplayMode = DisplayWindow;
        if (mMaximised)
            ApplyMaximisedRect();
        else
        {
            mX = mSavedX;
            mY = mSavedY;
            SetSize(mSavedWidth, mSavedHeight);
        }
    }
}

void CConsoleLib::ToggleDisplayMode()
{
    SetDisplayMode(mDisplayMode == DisplayWindow ? DisplayDropDown : DisplayWindow);
}
}
