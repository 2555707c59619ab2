/*
 * Measures and applies the inline colour, bold and italic codes of console text. To walk a text,
 * call MarkupLength at each index: 0 means an ordinary character, otherwise that many bytes form
 * one sequence, which ApplyMarkup applies to the running style. ApplyMarkup needs that exact
 * length, since it cuts out the braces of a colour by it.
 */
#include "console/ConsoleMarkup.h"

#include <algorithm>

namespace CONSOLE
{
void PaletteColour(int digit, float out[4])
{
    static const float palette[10][3] = {
        {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
        {1, 1, 0}, {0, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    if (digit < 0 || digit > 9)
        digit = 0;
    out[0] = palette[digit][0];
    out[1] = palette[digit][1];
    out[2] = palette[digit][2];
    out[3] = 1.0f;
}

std::size_t MarkupLength(std::string_view text, std::size_t i)
{
    if (i >= text.size())
        return 0;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '^')
        return i + 1 < text.size() ? 2 : 1;
    if (c != MarkupEscape || i + 1 >= text.size())
        return 0;
    const auto kind = static_cast<unsigned char>(text[i + 1]);
    if (kind == 'c' || kind == 'a')
    {
        const std::size_t close = text.find('}', i + 2);
        // For the escape byte followed by c{1;2;3} the '}' is 8 after i, so the length is 9, both
        // ends counted.
        return close == std::string_view::npos ? text.size() - i : close - i + 1;
    }
    if ((kind == 'b' || kind == 'i') && i + 2 < text.size() && (text[i + 2] == '+' || text[i + 2] == '-'))
        return 3;
    return 0;
}

namespace
{
// Reads "{n;n;...;n}" with exactly count integers.
bool ReadIntegers(std::string_view body, int count, int* out)
{
    std::size_t p = 0;
    if (p >= body.size() || body[p] != '{')
        return false;
    ++p;
    for (int k = 0; k < count; ++k)
    {
        while (p < body.size() && (body[p] == ' ' || body[p] == '\t'))
            ++p;
        bool negative = false;
        if (p < body.size() && (body[p] == '-' || body[p] == '+'))
            negative = body[p++] == '-';
        if (p >= body.size() || body[p] < '0' || body[p] > '9')
            return false;
        long value = 0;
        while (p < body.size() && body[p] >= '0' && body[p] <= '9')
        {
            // Capping at each digit keeps long runs from overflowing: 99999999 stops at 100000 and
            // is then clamped to 255, while -5 becomes 0.
            value = std::min<long>(value * 10 + (body[p] - '0'), 100000);
            ++p;
        }
        out[k] = static_cast<int>(std::clamp<long>(negative ? -value : value, 0, 255));
        const char want = k + 1 < count ? ';' : '}';
        if (p >= body.size() || body[p] != want)
            return false;
        ++p;
    }
    return true;
}
}

void ApplyMarkup(std::string_view text, std::size_t i, std::size_t length, SMarkupStyle& style)
{
    if (length < 2 || i + length > text.size())
        return;
    if (text[i] == '^')
    {
        const char d = text[i + 1];
        if (d >= '0' && d <= '9')
            PaletteColour(d - '0', style.colour);
        return;
    }
    const char kind = text[i + 1];
    if (kind == 'b' || kind == 'i')
    {
        const bool on = length >= 3 && text[i + 2] == '+';
        (kind == 'b' ? style.bold : style.italic) = on;
        return;
    }
    const int count = kind == 'a' ? 4 : 3;
    // The fourth value stays 255 for a 'c' sequence, which therefore also sets alpha back to 1. A
    // failed read may leave this array partly filled, so it reaches the style only after
    // ReadIntegers succeeds.
    int values[4] = {0, 0, 0, 255};
    if (!ReadIntegers(text.substr(i + 2, length - 2), count, values))
        return;
    for (int k = 0; k < 4; ++k)
        style.colour[k] = static_cast<float>(values[k]) / 255.0f;
}
}
