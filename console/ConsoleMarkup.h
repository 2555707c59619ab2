#pragma once
#include <cstddef>
#include <string_view>

namespace CONSOLE
{
// Console text markup: "^d" picks palette colour d, and the escape byte 0xAC
// starts "c{r;g;b}", "a{r;g;b;a}", "b+"/"b-" (bold) and "i+"/"i-" (italic).
constexpr unsigned char MarkupEscape = 0xAC;

struct SMarkupStyle
{
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool bold = false;
    bool italic = false;
};

// Palette entry d (0..9) as RGBA.
void PaletteColour(int digit, float out[4]);

// Length of the markup sequence starting at text[i], or 0 when none starts
// there. A '^' that is the last character counts as a sequence of length 1
// (it ends what scans the text). An unterminated colour sequence runs to the
// end of the text.
std::size_t MarkupLength(std::string_view text, std::size_t i);

// Applies the markup sequence at text[i] (of length MarkupLength) to a style.
// A colour sequence whose braces do not hold the right integers changes nothing.
void ApplyMarkup(std::string_view text, std::size_t i, std::size_t length, SMarkupStyle& style);
}
