/*
 * Splits text into drawable lines and measures it from a table of advances per character. Lines
 * refer to the text by start and count, so they hold only for the string they were made from. The
 * overloads that return a value wrap those that fill a caller's object.
 */
#include "render/TextLayout.h"

namespace GRAPHICS
{
int CharAdvance(const int advances[FontCodeCount], unsigned char c)
{
    // A null table gives every character an advance of 0.
    return IsFontCode(c) && advances ? advances[c - FirstFontCode] : 0;
}

std::vector<STextLine> LayoutText(const std::string& text, const int advances[FontCodeCount], int wrapWidth)
{
    std::vector<STextLine> lines;
    LayoutText(text, advances, wrapWidth, lines);
    return lines;
}

void LayoutText(const std::string& text, const int advances[FontCodeCount], int wrapWidth,
                std::vector<STextLine>& lines)
{
    lines.clear();
    size_t start = 0;
    long width = 0;
    int row = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
        {
            width = 0;
            // An empty line is not listed but still uses up a row: "a\n\nb" gives rows 0 and 2.
            if (start < i)
                lines.push_back({row, start, i - start});
            ++row;
            start = i + 1;
            continue;
        }
        if (wrapWidth != 0)
        {
            width += CharAdvance(advances, c);
            // With advances of 10 and a wrap width of 25, "abcdef" breaks at c and f, giving "ab",
            // "cde" and "f". The width restarts at 0 without the breaking character, so later
            // lines can run past the limit.
            if (width > wrapWidth)
            {
                width = 0;
                // When the first character of a line is already too wide, there is nothing before
                // it to list, and the row stays.
                if (start < i)
                {
                    lines.push_back({row, start, i - start});
                    ++row;
                }
                start = i;
            }
        }
    }
    if (start < text.size())
        lines.push_back({row, start, text.size() - start});
}

unsigned int TextWidth(const std::string& text, const int advances[FontCodeCount])
{
    unsigned int width = 0;
    for (char ch : text)
        width += static_cast<unsigned int>(CharAdvance(advances, static_cast<unsigned char>(ch)));
    return width;
}

std::string DrawableBytes(const std::string& text, size_t start, size_t count)
{
    std::string out;
    DrawableBytes(text, start, count, out);
    return out;
}

void DrawableBytes(const std::string& text, size_t start, size_t count, std::string& out)
{
    out.clear();
    for (size_t i = start; i < start + count && i < text.size(); ++i)
        if (IsFontCode(static_cast<unsigned char>(text[i])))
            out += text[i];
}
}
