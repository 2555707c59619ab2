/*
 * Loads a system font into glyph bitmaps and checks their metrics and pixel layout, all without
 * opening a window. It needs DejaVu Sans installed, since Load has to find that face by name.
 */
#include "platform/BitmapFont.h"

#include <gtest/gtest.h>

using PLATFORM::CBitmapFont;

TEST(BitmapFont, SystemFaceGivesMeasurableGlyphsWithoutAWindow)
{
    CBitmapFont font;
    std::string error;
    ASSERT_TRUE(font.Load("DejaVu Sans", 24, true, &error)) << error;
    EXPECT_NE(font.FilePath().find("DejaVu"), std::string::npos) << font.FilePath();
    EXPECT_EQ(font.Height(), 24);

    // A wide and a narrow letter, a space that advances without pixels.
    EXPECT_GT(font.Advance('W'), font.Advance('i'));
    EXPECT_GT(font.Advance(' '), 0);
    ASSERT_NE(font.Glyph(' '), nullptr);
    for (unsigned char b : font.Glyph(' ')->bits)
        EXPECT_EQ(b, 0);

    const PLATFORM::SGlyph* g = font.Glyph('g');
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->yOrigin, 0) << "a descender reaches below the baseline";
    const PLATFORM::SGlyph* t = font.Glyph('T');
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->yOrigin, 0);
    EXPECT_LE(t->height, 24);
    // Each row is padded to whole bytes, so a glyph 13 pixels wide takes (13 + 7) / 8 = 2 bytes
    // per row.
    EXPECT_EQ(t->bits.size(), static_cast<size_t>((t->width + 7) / 8 * t->height));
    // The bar of a T is its top row, which glBitmap takes last.
    const size_t rowBytes = static_cast<size_t>((t->width + 7) / 8);
    int topSet = 0, bottomSet = 0;
    for (size_t b = 0; b < rowBytes; ++b)
    {
        // Rows are stored from the bottom up, so the top row starts at (height - 1) * rowBytes and
        // the bottom row at 0. Counting set bits tells the wide bar from the narrow stem.
        topSet += __builtin_popcount(t->bits[(t->height - 1) * rowBytes + b]);
        bottomSet += __builtin_popcount(t->bits[b]);
    }
    EXPECT_GT(topSet, bottomSet);

    // Only 32..127 exist.
    for (int code : {0, 9, 10, 13, 31, 128, 200, 255})
    {
        EXPECT_EQ(font.Glyph(static_cast<unsigned char>(code)), nullptr) << code;
        EXPECT_EQ(font.Advance(static_cast<unsigned char>(code)), 0) << code;
    }
}

TEST(BitmapFont, HeightScalesAdvancesAndBadHeightsFail)
{
    CBitmapFont small, large;
    ASSERT_TRUE(small.Load("DejaVu Sans", 12, false));
    ASSERT_TRUE(large.Load("DejaVu Sans", 36, false));
    // The height ratio is 3; asking only for more than 2 leaves room for rounding advances to
    // whole pixels.
    EXPECT_GT(large.Advance('M'), 2 * small.Advance('M'));

    CBitmapFont bad;
    EXPECT_FALSE(bad.Load("DejaVu Sans", 0, false));
    EXPECT_FALSE(bad.Loaded());
    EXPECT_EQ(bad.Advance('A'), 0);
}
