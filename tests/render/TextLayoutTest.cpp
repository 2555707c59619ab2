#include "render/TextLayout.h"

#include <gtest/gtest.h>

using namespace GRAPHICS;

namespace
{
struct SAdvances
{
    int a[FontCodeCount];
    explicit SAdvances(int each)
    {
        for (int& v : a)
            v = each;
    }
};

std::string Describe(const std::vector<STextLine>& lines)
{
    std::string s;
    for (const STextLine& l : lines)
        s += std::to_string(l.row) + ":" + std::to_string(l.start) + "+" + std::to_string(l.count) + " ";
    return s;
}
} // namespace

TEST(TextLayout, BreaksAtNewlinesAndWraps)
{
    const SAdvances eight(8);
    const struct
    {
        const char* text;
        int wrap;
        const char* lines; // row:start+count per drawn line
    } cases[] = {
        {"ab\ncd", 0, "0:0+2 1:3+2 "},
        {"ab\n\ncd", 0, "0:0+2 2:4+2 "},          // two newlines leave an empty line
        {"ab\n", 0, "0:0+2 "},                    // moves down once, draws nothing after
        {"\nab", 0, "1:1+2 "},
        {"abcdefgh", 20, "0:0+2 1:2+3 2:5+3 "},   // 24 > 20 breaks before the third
        {"abcdefgh", 0, "0:0+8 "},
        {"abc\ndefgh", 20, "0:0+2 1:2+1 2:4+2 3:6+3 "},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(LayoutText(c.text, eight.a, c.wrap)), c.lines) << '"' << c.text << '"';
}

TEST(TextLayout, CodesOutsideTheFontMeasureZeroAndAreNeverDrawn)
{
    SAdvances advances(8);
    advances.a['i' - FirstFontCode] = 3;
    EXPECT_EQ(TextWidth("", advances.a), 0u);
    EXPECT_EQ(TextWidth("abc", advances.a), 24u);
    EXPECT_EQ(TextWidth("iii", advances.a), 9u);

    // A CRLF file leaves '\r' before the newline; Latin-1 bytes and control
    // codes have no glyphs.
    const std::string odd = std::string("ab\r\n") + char(0xE9) + char(0x80) + char(0xFF) + char(9) + "c";
    EXPECT_EQ(TextWidth(odd, advances.a), 24u);
    for (unsigned c : {0u, 9u, 13u, 31u, 128u, 200u, 255u})
        EXPECT_EQ(CharAdvance(advances.a, static_cast<unsigned char>(c)), 0) << c;
    EXPECT_EQ(CharAdvance(advances.a, 127), 8);

    const auto lines = LayoutText(odd, advances.a, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(DrawableBytes(odd, lines[0].start, lines[0].count), "ab");
    EXPECT_EQ(DrawableBytes(odd, lines[1].start, lines[1].count), "c");
    // Unknown codes never trigger a wrap.
    EXPECT_EQ(LayoutText(std::string(50, char(0xE9)), advances.a, 10).size(), 1u);
}
