/*
 * Reads a glyph table with its picture and draws text from them as textured quads. LoadFile opens
 * the table, loads the picture named first in it and leaves the rest to ReadTable, which needs the
 * picture's size to turn pixels into texture coordinates. Draw formats its arguments and passes
 * the result to DrawText, which moves a pen along the characters, applies markup and calls
 * DrawGlyph. Bold and slant reach DrawGlyph through members, so DrawText resets them at the end.
 */
#include "console/ConsoleFont.h"

#include "console/ConsoleGL.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleMarkup.h"
#include "console/ConsoleParser.h"
#include "platform/base/DataPath.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace CONSOLE
{
namespace
{
// The counter is shared by all fonts, so a newly made font gets a different number from the one it
// replaces, even if it lands at the same address. The first number handed out is 1.
unsigned NextGeneration()
{
    static unsigned counter = 0;
    return ++counter;
}
}

CConsoleFont::CConsoleFont() : mGeneration(NextGeneration()) {}

void CConsoleFont::Touch() { mGeneration = NextGeneration(); }

void CConsoleFont::SetLineHeight(int height)
{
    mLineHeight = height;
    Touch();
}

void CConsoleFont::SetGlyph(unsigned char code, int width, float u, float v, float extent)
{
    mGlyphWidth[code] = width;
    mGlyphCorner[code][0] = u;
    mGlyphCorner[code][1] = v;
    mGlyphExtent[code] = extent;
    Touch();
}

bool CConsoleFont::LoadFile(const char* file)
{
    CConsoleParser parser;
    if (!file || !parser.Open(file))
        return false;
    // Taken before the picture is loaded, because a failure further down can leave the font partly
    // changed.
    Touch();
    if (!parser.NextToken(true))
        return false;
    const std::string image = PLATFORM::FolderOf(file) + parser.Token();
    if (!mTexture.Load(image.c_str()))
        return false;
    return ReadTable(parser);
}

bool CConsoleFont::ReadTable(CConsoleParser& parser)
{
    if (!parser.NextToken(true))
        return false;
    // atof gives 0 for text that is no number, so the check below refuses that too; its negated
    // form also refuses NaN.
    const double height = std::atof(parser.Token().c_str());
    // A zero or negative glyph height would make every line zero rows tall.
    if (!(height >= 1.0) || height > 4096.0)
    {
        LibPrint(gConsole, "%s : the glyph height must be above 0", parser.FileName().c_str());
        return false;
    }
    const float imageWidth = static_cast<float>(mTexture.GetWidth());
    const float imageHeight = static_cast<float>(mTexture.GetHeight());
    mLineHeight = static_cast<int>(height);
    mExtentHeight = static_cast<float>(height) / imageHeight;

    bool have = parser.NextToken(true);
    while (have)
    {
        if (parser.Token() != "{")
        {
            parser.Expect("{");
            have = parser.NextToken(true);
            continue;
        }
        std::string values[4];
        int got = 0;
        // A brace before the fourth value ends the block early: nothing is stored, and the brace
        // stays the current token for the checks below.
        while (got < 4)
        {
            have = parser.NextToken(true);
            if (!have || parser.Token() == "{" || parser.Token() == "}")
                break;
            values[got++] = parser.Token();
        }
        if (got == 4)
        {
            const long code = std::strtol(values[0].c_str(), nullptr, 10);
            const double x = std::atof(values[1].c_str());
            const double y = std::atof(values[2].c_str());
            const double w = std::atof(values[3].c_str());
            if (code >= 0 && code <= 255 && w >= 0.0 && w <= 4096.0)
            {
                const auto c = static_cast<unsigned char>(code);
                mGlyphCorner[c][0] = static_cast<float>(x) / imageWidth;
                // The table counts y down from the picture's top, while v grows upwards and names
                // the glyph's lower edge. With a picture 256 high, glyphs 16 high and y 32, v is 1
                // - 0.125 - 0.0625 = 0.8125, and the upper edge lies at 0.875.
                mGlyphCorner[c][1] = 1.0f - static_cast<float>(y) / imageHeight - mExtentHeight;
                mGlyphExtent[c] = static_cast<float>(w) / imageWidth;
                mGlyphWidth[c] = static_cast<int>(w);
            }
            have = parser.NextToken(true);
        }
        if (!have)
            break;
        if (parser.Token() == "}")
        {
            have = parser.NextToken(true);
            continue;
        }
        // Reported; the token found instead may open the next block.
        parser.Expect("}");
    }
    Touch();
    return true;
}

void CConsoleFont::Draw(int x, int y, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatLine(format, args);
    va_end(args);
    DrawText(x, y, text);
}

// Must run between glBegin(GL_QUADS) and glEnd. Bold draws the quad a second time one pixel to the
// right; italic shifts just the two upper corners. Neither changes how far DrawText moves its pen.
void CConsoleFont::DrawGlyph(unsigned char code, int x, int y)
{
    const int w = mGlyphWidth[code];
    const float u = mGlyphCorner[code][0], v = mGlyphCorner[code][1];
    const float du = mGlyphExtent[code], dv = mExtentHeight;
    for (int pass = 0; pass < (mBold ? 2 : 1); ++pass)
    {
        const int px = x + pass;
        glTexCoord2f(u + du, v);
        glVertex2i(px + w, y);
        glTexCoord2f(u, v);
        glVertex2i(px, y);
        glTexCoord2f(u, v + dv);
        glVertex2i(px + mSlant, y + mLineHeight);
        glTexCoord2f(u + du, v + dv);
        glVertex2i(px + w + mSlant, y + mLineHeight);
    }
}

void CConsoleFont::DrawText(int x, int y, std::string_view text)
{
    text = text.substr(0, 1023);
    // True just when this call entered the 2D state. If the caller is already drawing in 2D it is
    // false, and the state is left for that caller to restore.
    const bool entered = SwitchGLState(GLState2D);
    glEnable(GL_TEXTURE_2D);
    const bool bound = mTexture.Bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int right = viewport[0] + viewport[2];

    SMarkupStyle style;
    glColor4fv(style.colour);
    int penX = x, penY = y;
    if (bound)
        glBegin(GL_QUADS);
    for (std::size_t i = 0; i < text.size() && penX <= right;)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
        {
            penX = x;
            penY -= mLineHeight;
            ++i;
            continue;
        }
        if (c == '\t')
        {
            penX += TabWidth * mLineHeight;
            ++i;
            continue;
        }
        const std::size_t markup = MarkupLength(text, i);
        if (markup > 0)
        {
            ApplyMarkup(text, i, markup, style);
            mBold = style.bold;
            mSlant = style.italic ? ItalicShear : 0;
            if (bound)
                glColor4fv(style.colour);
            i += markup;
            continue;
        }
        if (bound)
            DrawGlyph(c, penX, penY);
        penX += mGlyphWidth[c];
        ++i;
    }
    if (bound)
        glEnd();
    if (entered)
        SwitchGLState(GLState3D);
    mColour[0] = mColour[1] = mColour[2] = mColour[3] = 1.0f;
    mSlant = 0;
    mBold = false;
}
}
