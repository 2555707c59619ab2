#pragma once
#include <string>
#include <vector>

namespace PLATFORM
{
// One rendered character: a 1-bit bitmap, rows bottom first, each row
// (width + 7) / 8 bytes, most significant bit leftmost (glBitmap's layout).
struct SGlyph
{
    int width = 0;
    int height = 0;
    int xOrigin = 0; // pixels from the pen to the bitmap's left edge, negated
    int yOrigin = 0; // pixels of the bitmap below the baseline
    int advance = 0; // pen movement in pixels
    std::vector<unsigned char> bits;
};

// A system face rendered into bitmaps for the characters 32..127 through
// fontconfig (face name to file) and FreeType (the glyphs). The cell height
// (ascent + descent) equals the requested height in pixels. Advances are
// known as soon as the font is loaded, without any window.
class CBitmapFont
{
public:
    static constexpr int First = 32;
    static constexpr int Count = 96;

    // Face as a fontconfig name ("DejaVu Sans", "Serif"...); the closest
    // installed face is taken. False when no font could be rendered.
    bool Load(const std::string& face, int height, bool bold, std::string* error = nullptr);

    bool Loaded() const { return mLoaded; }
    int Height() const { return mHeight; }
    const std::string& FilePath() const { return mFile; }

    // 0 for codes outside 32..127 or before a successful load.
    int Advance(unsigned char code) const;
    const SGlyph* Glyph(unsigned char code) const;

    // Compiles Count display lists starting at firstList, list i drawing
    // character First + i with glBitmap. Needs a current GL context.
    void BuildDisplayLists(unsigned int firstList) const;

private:
    bool mLoaded = false;
    int mHeight = 0;
    std::string mFile;
    std::vector<SGlyph> mGlyphs;
};
}
