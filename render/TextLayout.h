#pragma once
#include <string>
#include <vector>

namespace GRAPHICS
{
// One drawn line of a text: the characters [start, start + count) on the
// row'th line (rows counted from 0; empty lines are skipped, not listed).
struct STextLine
{
    int row = 0;
    size_t start = 0;
    size_t count = 0;
};

// Fonts hold lists and advances for the codes 32..127 only.
constexpr int FirstFontCode = 32;
constexpr int FontCodeCount = 96;
inline bool IsFontCode(unsigned char c) { return c >= FirstFontCode && c < FirstFontCode + FontCodeCount; }

// Advance of one byte: 0 for codes the font does not hold.
int CharAdvance(const int advances[FontCodeCount], unsigned char c);

// Breaks at newlines and, when wrapWidth is not 0, before the character
// whose advance takes the running width past wrapWidth (that character
// starts the next line and is not counted twice).
std::vector<STextLine> LayoutText(const std::string& text, const int advances[FontCodeCount], int wrapWidth);
// The same into a list the caller keeps (emptied first), so a text drawn every
// frame allocates nothing once the list has grown.
void LayoutText(const std::string& text, const int advances[FontCodeCount], int wrapWidth,
                std::vector<STextLine>& lines);

// Sum of the advances of every byte (newlines and unknown codes count 0).
unsigned int TextWidth(const std::string& text, const int advances[FontCodeCount]);

// The bytes of a line that the font can draw (codes 32..127 only).
std::string DrawableBytes(const std::string& text, size_t start, size_t count);
void DrawableBytes(const std::string& text, size_t start, size_t count, std::string& out);
}
