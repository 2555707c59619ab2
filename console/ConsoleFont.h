#pragma once
#include "console/ConsoleTexture.h"

#include <string_view>

namespace CONSOLE
{
class CConsoleParser;

// A bitmap font: one picture plus a ".font" table that places every glyph.
// Measuring needs no GL context; only drawing does.
class CConsoleFont
{
public:
    CConsoleFont();
    virtual ~CConsoleFont() = default;

    // Reads a ".font" file: the picture name (relative to the file's folder),
    // the glyph height, then blocks "{ code x y width }". False when the
    // picture cannot be loaded or the height is not above 0.
    bool LoadFile(const char* file);

    // Draws printf-formatted text (at most 1023 characters) with its lower-left
    // corner at (x, y), window coordinates, y up.
    void Draw(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Draws text as it stands, markup applied; every call starts white,
    // upright and not bold.
    virtual void DrawText(int x, int y, std::string_view text);

    int GetHeight() const { return mLineHeight; }
    // Measuring width: 0 for codes 128 to 255 (the markup escape among them).
    float GetCharWidth(char c) const
    {
        const auto code = static_cast<unsigned char>(c);
        return code >= 128 ? 0.0f : static_cast<float>(mGlyphWidth[code]);
    }
    // Drawing width of any code.
    int GlyphWidth(unsigned char code) const { return mGlyphWidth[code]; }
    // Changes whenever the glyph table changes; lines key their cached wraps on it.
    unsigned Generation() const { return mGeneration; }

    // Builds a table by hand (fonts made in memory, tests).
    void SetLineHeight(int height);
    void SetGlyph(unsigned char code, int width, float u = 0.0f, float v = 0.0f, float extent = 0.0f);

    CConsoleTexture& Texture() { return mTexture; }

    static constexpr int TabWidth = 4;    // a tab advances 4 line heights
    static constexpr int ItalicShear = 8; // pixels the glyph tops lean in italic

private:
    void DrawGlyph(unsigned char code, int x, int y);
    bool ReadTable(CConsoleParser& parser);
    void Touch();

    CConsoleTexture mTexture;
    float mGlyphCorner[256][2] = {};
    float mGlyphExtent[256] = {};
    int mGlyphWidth[256] = {};
    float mExtentHeight = 1.0f;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int mLineHeight = 12;
    int mSlant = 0;
    bool mBold = false;
    unsigned mGeneration = 0;
};
}
