// Drawing of the skin; needs the GL context and the console's 2D state.
#include "console/ConsoleSkin.h"

#include <GL/gl.h>

#include <cmath>

#ifndef GL_CLAMP
#define GL_CLAMP 0x2900
#endif

namespace CONSOLE
{
namespace
{
// Shifts by one whole unit at most, which a repeating texture doesn't show: 1.3 becomes 0.3 and
// -1.25 becomes -0.25. An input within [-2, 2] ends within [-1, 1]; 2.5 would only come down to
// 1.5.
float Wrapped(float v)
{
    if (v > 1.0f)
        v -= 1.0f;
    if (v < -1.0f)
        v += 1.0f;
    return v;
}
}

// (x, y) is the top-left corner and y grows upward, so the quad reaches down to y - h. The grid
// variable picks the passes: 0 draws the picture, 1 or more only the outline, a negative value
// both.
void CConsoleSkin::DrawPiece(const SSkinRect& look, int x, int y, int w, int h, bool tiled) const
{
    const int grid = mGridMode.intValue;
    if (grid < 1 && look.texture && look.texture->Bind())
    {
        // Texture coordinates count copies of the picture: a 100 pixel wide piece with a 20 pixel
        // look gets s = 5, five copies side by side. Stretching keeps 1, one copy over the whole
        // piece.
        float s = 1.0f, t = 1.0f;
        if (tiled && look.w > 0 && look.h > 0)
        {
            s = static_cast<float>(w) / static_cast<float>(look.w);
            t = static_cast<float>(h) / static_cast<float>(look.h);
        }
        // The wrap mode belongs to the bound texture object, so it must be set after Bind().
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, tiled ? GL_REPEAT : GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, tiled ? GL_REPEAT : GL_CLAMP);
        glBegin(GL_TRIANGLE_STRIP);
        // Bind() uploads the bottom row first, so t = 0 is the lower edge. Tiling starts at the
        // lower left, and a partial copy is cut off at the top or right.
        glTexCoord2f(0, t);
        glVertex2i(x, y);
        glTexCoord2f(s, t);
        glVertex2i(x + w, y);
        glTexCoord2f(0, 0);
        glVertex2i(x, y - h);
        glTexCoord2f(s, 0);
        glVertex2i(x + w, y - h);
        glEnd();
    }
    if (grid != 0)
    {
        // Texturing is off so that the lines come out plain white, and on again afterwards because
        // the next piece relies on it.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_COLOR_MATERIAL);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_LINE_LOOP);
        glVertex2i(x, y);
        glVertex2i(x + w, y);
        glVertex2i(x + w, y - h);
        glVertex2i(x, y - h);
        glEnd();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_COLOR_MATERIAL);
    }
}

// A state outside the looks falls back to the inactive one, which keeps the array index in range.
void CConsoleSkin::DrawButton(const SSkinButton& b) const
{
    const int state = b.state >= 0 && b.state < LookCount ? b.state : LookInactive;
    DrawPiece(b.looks[state], b.x, b.y, b.w, b.h, true);
}

// Needs mBorder, which DrawFrame() checks first. A piece has two looks, so every state but
// LookActive uses the inactive one. Corners are tiled whatever their fill mode.
void CConsoleSkin::DrawBorderPiece(int index, bool corner) const
{
    const SSkinPiece& p = mBorder->pieces[index];
    const int state = p.state == LookActive ? LookActive : LookInactive;
    DrawPiece(p.looks[state], p.x, p.y, p.w, p.h, corner ? true : p.fillMode == 1);
}

// Paints from back to front: background, border, title, buttons, scroll bar. Here w and h place
// and size the flat fill; the background picture takes only its lower edge from h and uses its own
// draw size.
void CConsoleSkin::DrawFrame(int w, int h)
{
    if (!Loaded())
        return;
    if (!mRolledUp)
    {
        if (!mBackground || !mBackground->IsLoaded())
        {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_COLOR_MATERIAL);
            glColor4fv(mBackColour);
            glBegin(GL_TRIANGLE_STRIP);
            glVertex2i(mDrawX, mDrawTop);
            glVertex2i(mDrawX + w, mDrawTop);
            glVertex2i(mDrawX, mDrawTop - h);
            glVertex2i(mDrawX + w, mDrawTop - h);
            glEnd();
        }
        else
        {
            // The timer advances only on this path, so its total excludes no gap but the first
            // frame after a pause takes it whole. The drift is a tenth of the texture per second.
            mTimer.Update();
            CConsoleTexture& tex = *mBackground;
            mDriftU = Wrapped(mDriftU + static_cast<float>(mTimer.FrameTime()) * 0.1f);
            mDriftV = 0.0f;
            tex.mU = mDriftU;
            tex.mV = 0.0f;
            tex.Draw(mDrawX, mDrawTop - h);
            const double t = mTimer.TotalTime();
            // The second layer moves along a swing between -1 and 1 (a) and a steady advance (b).
            // At t = 3, a is about 0.93 and b is 2.
            const float a = static_cast<float>(std::sin(0.4 * t));
            const float b = static_cast<float>(t * 2.0 / 3.0);
            // The tint below is for the second layer only; without restoring it, the next frame's
            // first layer would be tinted too.
            float saved[4];
            for (int i = 0; i < 4; ++i)
                saved[i] = tex.mColour[i];
            // Adding 1 and halving brings sine and cosine into the colour range 0 to 1. At b = 0
            // this gives red 0.5, green about 0.85 and blue 1.
            tex.mColour[0] = (std::sin(b) + 1.0f) / 2.0f;
            tex.mColour[1] = (std::sin(b + static_cast<float>(M_PI) / 4.0f) + 1.0f) / 2.0f;
            tex.mColour[2] = (std::cos(b) + 1.0f) / 2.0f;
            tex.mColour[3] = 0.25f;
            const float q = static_cast<float>(M_PI) / 4.0f;
            // Turns (a, b) by 45 degrees. Taking off the whole part of the b term keeps each sum
            // within about 1.71 of zero, so one step of Wrapped() is enough however long the
            // console runs. At t = 3, mU goes from about 1.07 to 0.07.
            tex.mU = Wrapped(std::sin(q) * a + std::cos(q) * b - std::floor(std::cos(q) * b));
            tex.mV = Wrapped(std::cos(q) * a - std::sin(q) * b + std::floor(std::sin(q) * b));
            tex.Draw(mDrawX, mDrawTop - h);
            for (int i = 0; i < 4; ++i)
                tex.mColour[i] = saved[i];
        }
    }
    // Both background branches leave texturing off and their own colour set; the pieces need
    // texturing on and white.
    glShadeModel(GL_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1, 1, 1, 1);

    if (mBorder)
    {
        if (mRolledUp)
        {
            // Rolled up, only the edge on the title bar's side and its two corners remain. Without
            // a title bar the side is SideNone and no border is drawn.
            const int side = mTitleBar ? mTitleBar->side : SideNone;
            if (side == SideTop)
            {
                DrawBorderPiece(SSkinBorder::Top, false);
                DrawBorderPiece(SSkinBorder::TopLeft, true);
                DrawBorderPiece(SSkinBorder::TopRight, true);
            }
            else if (side == SideLeft)
            {
                DrawBorderPiece(SSkinBorder::Left, false);
                DrawBorderPiece(SSkinBorder::TopLeft, true);
                DrawBorderPiece(SSkinBorder::BottomLeft, true);
            }
            else if (side == SideRight)
            {
                DrawBorderPiece(SSkinBorder::Right, false);
                DrawBorderPiece(SSkinBorder::TopRight, true);
                DrawBorderPiece(SSkinBorder::BottomRight, true);
            }
            else if (side == SideBottom)
            {
                DrawBorderPiece(SSkinBorder::Bottom, false);
                DrawBorderPiece(SSkinBorder::BottomLeft, true);
                DrawBorderPiece(SSkinBorder::BottomRight, true);
            }
        }
        else
        {
            // Edges go first so that the corners cover their ends.
            DrawBorderPiece(SSkinBorder::Left, false);
            DrawBorderPiece(SSkinBorder::Top, false);
            DrawBorderPiece(SSkinBorder::Bottom, false);
            DrawBorderPiece(SSkinBorder::Right, false);
            DrawBorderPiece(SSkinBorder::TopLeft, true);
            DrawBorderPiece(SSkinBorder::TopRight, true);
            DrawBorderPiece(SSkinBorder::BottomLeft, true);
            DrawBorderPiece(SSkinBorder::BottomRight, true);
        }
    }
    if (mTitleBar && mTitleBar->map)
    {
        const SSkinRect& pic = *mTitleBar->map;
        DrawPiece(pic, pic.x, pic.y, pic.w, pic.h, false);
    }
    if (mButtons[ButtonClose])
        DrawButton(*mButtons[ButtonClose]);
    if (mMaximised)
    {
        if (mButtons[ButtonRestore])
            DrawButton(*mButtons[ButtonRestore]);
    }
    else if (mButtons[ButtonMaximise])
        DrawButton(*mButtons[ButtonMaximise]);

    bool drawScrollBar = true;
    if (mRolledUp)
    {
        if (mButtons[ButtonUnroll])
        {
            DrawButton(*mButtons[ButtonUnroll]);
            drawScrollBar = false;
        }
    }
    else if (mButtons[ButtonRollUp])
        DrawButton(*mButtons[ButtonRollUp]);

    if (drawScrollBar && mScrollBar)
    {
        // The middle piece comes last, so it stays on top of the extendable part where they
        // overlap.
        const SSkinScrollBar& s = *mScrollBar;
        DrawPiece(s.background, s.trackX, s.trackY, s.trackW, s.trackH, s.fillMode == 1);
        DrawButton(s.up);
        DrawButton(s.down);
        if (s.hasExtendable)
            DrawButton(s.extendable);
        DrawButton(s.top);
        DrawButton(s.bottom);
        DrawButton(s.middle);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
}
}
