// Drawing of the console view; runs inside the GL frame.
#include "console/ConsoleFont.h"
#include "console/ConsoleGL.h"
#include "console/ConsoleLib.h"
#include "console/ConsoleSkin.h"
#include "console/ConsoleTimer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace CONSOLE
{
// The timer is updated first because the frame time passed to Advance and the total time behind
// the cursor blink both come from it. Without a main font the method returns before Advance, so
// notices do not age and the roll-down stands still.
void CConsoleLib::Draw()
{
    mTimer->Update();
    if (!mMainFont)
        return;
    RepeatScroll();
    Advance(mTimer->FrameTime());
    // Tested after Advance, so what gets drawn follows the state as it stands once this frame's
    // movement is done.
    if (mState == StateClosed)
    {
        if (mShowNotices)
            DrawNotices();
        return;
    }
    DrawWindow();
    if (mRolledUp)
        return;
    DrawText();
}

void CConsoleLib::DrawNotices()
{
    if (!mNoticeFont)
        return;
    const int lh = mNoticeFont->GetHeight();
    // Notices are stacked downwards from the top edge: with a screen height of 600 and a line
    // height of 16, notice 0 is drawn at y 584 and notice 1 at 568.
    for (int i = 0; i < mNoticeCount; ++i)
        mNoticeFont->DrawText(0, mScreenHeight - (i + 1) * lh, "^0" + mNotices[i].Text());
}

void CConsoleLib::DrawWindow()
{
    // The result is kept so that the 3D state is restored at the end only if this call did the
    // switching; a caller already in 2D stays there.
    const bool entered = SwitchGLState(GLState2D);
    glDisable(GL_CULL_FACE);
    const int top = WindowTop();
    mSkin->Layout(mX, top, mWidth, mHeight);
    mSkin->SetScrollBar(ScrollPosition(), ScrollSize());
    mSkin->DrawFrame(mWidth, mHeight);
    if (mDisplayMode == DisplayWindow && !mMaximised)
    {
        const int corner = CornerHit();
        if (corner != 0)
        {
            const int left = corner == 1 || corner == 3 ? mX : mX + mWidth - CornerSize;
            // GL's y axis points up, so a corner square is drawn from its top edge downwards. With
            // top 500, height 300 and 16-pixel corners, a bottom corner starts at 216 and ends at
            // 200, the lower edge of the window.
            const int cornerTop = corner == 1 || corner == 2 ? top : top - mHeight + CornerSize;
            glDisable(GL_TEXTURE_2D);
            glColor4f(0.75f, 0.75f, 0.75f, 0.5f);
            glBegin(GL_TRIANGLE_STRIP);
            glVertex2i(left, cornerTop);
            glVertex2i(left + CornerSize, cornerTop);
            glVertex2i(left, cornerTop - CornerSize);
            glVertex2i(left + CornerSize, cornerTop - CornerSize);
            glEnd();
            glEnable(GL_TEXTURE_2D);
        }
    }
    if (entered)
        SwitchGLState(GLState3D);
}

void CConsoleLib::DrawText()
{
    const int lh = LineHeight();
    const int rows = std::min(mTotalPieces, mVisibleRows);
    // This is the y of the prompt, the lowest row; output is stacked above it. With screen height
    // 600, mY 50, 10 rows of 16 and progress 1 it is 600 - 50 - 160 = 390. At progress 0 the whole
    // height plus mY is added, which lifts the text past the top of the screen.
    const int baseline = static_cast<int>((1.0f - mProgress) * static_cast<float>(mHeight + mY)) - lh * rows +
                         mScreenHeight - mY;
    const bool entered = SwitchGLState(GLState2D);

    const SEditView view = ComputeEditView();
    const std::string shown = mEdit.Text().substr(view.start, view.end - view.start);
    mMainFont->DrawText(mX, baseline, "^0" + mPrompt.Text() + shown);

    // The parity of the truncated product makes the blink: at a rate of 2 the cursor is hidden
    // while the total time runs from 0 to 0.5 and shown from 0.5 to 1.
    if (static_cast<long long>(mBlinkRate * mTimer->TotalTime()) % 2 == 1)
    {
        const int half = mMainFont->GlyphWidth(static_cast<unsigned char>(mCursorChar)) / 2;
        const std::string cursor = std::string(mOverwrite ? "^1" : "^0") + mCursorChar;
        mMainFont->DrawText(view.cursorX - (mCursorNotCentred ? 0 : half), baseline, cursor);
    }

    int skipped = 0;
    int drawn = 0;
    int y = baseline;
    // Walks from the newest line back and from a line's last piece to its first, moving up one row
    // per drawn piece. The limit is rows - 1 because the prompt takes one row. Scrolling counts
    // pieces, not lines: an offset of 3 over a newest line of two pieces hides both and the last
    // piece of the line before.
    for (auto line = mOutput.rbegin(); line != mOutput.rend() && drawn < rows - 1; ++line)
    {
        for (int piece = line->PieceCount() - 1; piece >= 0 && drawn < rows - 1; --piece)
        {
            if (skipped < mScrollOffset)
            {
                ++skipped;
                continue;
            }
            y += lh;
            mMainFont->DrawText(mX, y, line->GetPiece(piece));
            ++drawn;
        }
    }
    if (entered)
        SwitchGLState(GLState3D);
}
}
