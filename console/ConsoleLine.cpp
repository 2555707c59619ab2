/*
 * Holds a line's text and derives from it a markup mask, character widths and wrapped pieces.
 * Changes to the text go through Invalidate, which marks both the mask and the wrap as stale; the
 * mask is rebuilt when a width is next asked for, the pieces when Wrap is next called. Until then
 * PieceCount and GetPiece still describe the previous wrap, so callers must call Wrap after an
 * edit before they read pieces. Measuring and stepping count markup as zero pixels, while indexes
 * count it like other characters.
 */
#include "console/ConsoleLine.h"

#include "console/ConsoleFont.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleMarkup.h"

#include <cstdarg>
#include <cstdio>

namespace CONSOLE
{
CConsoleLine::CConsoleLine(CConsoleFont* font) : mFont(font) { Reset(); }

void CConsoleLine::SetFont(CConsoleFont* font)
{
    mFont = font;
    // Only the wrap is dropped: the markup mask depends on the text alone and stays valid.
    mWrapWidth = -1;
}

void CConsoleLine::Invalidate()
{
    mWrapWidth = -1;
    mMarkupValid = false;
}

void CConsoleLine::Reset()
{
    mText.clear();
    // A reset line has one empty piece, so it still takes up one row before its first Wrap.
    mPieces.assign(1, std::string());
    mBreaks.assign(1, 0);
    Invalidate();
}

void CConsoleLine::SetText(const char* format, ...)
{
    if (!format)
    {
        SetRawText("");
        return;
    }
    va_list args;
    va_start(args, format);
    // Formatting into a separate string first lets an argument point into this line's own text.
    const std::string text = FormatLine(format, args);
    va_end(args);
    SetRawText(text);
}

void CConsoleLine::SetRawText(std::string_view text)
{
    mText.assign(text.substr(0, MaxLineLength));
    Invalidate();
}

bool CConsoleLine::InsertAt(int index, char c)
{
    // An index equal to the length is accepted and appends; ReplaceAt and EraseAt need an existing
    // character and refuse it.
    if (index < 0 || index > Length() || Length() >= MaxLineLength)
        return false;
    mText.insert(mText.begin() + index, c);
    Invalidate();
    return true;
}

bool CConsoleLine::ReplaceAt(int index, char c)
{
    if (index < 0 || index >= Length())
        return false;
    mText[index] = c;
    Invalidate();
    return true;
}

bool CConsoleLine::EraseAt(int index)
{
    if (index < 0 || index >= Length())
        return false;
    mText.erase(mText.begin() + index);
    Invalidate();
    return true;
}

bool CConsoleLine::IsBreakCharacter(unsigned char c)
{
    switch (c)
    {
    case ' ': case '_': case '.': case ':': case ',': case ';': case '\\': case 0xA6:
    case '|': case '/': case '*': case '-': case '+': case '<': case '>': case '!': case '?':
        return true;
    default:
        return false;
    }
}

void CConsoleLine::BuildMarkupMask() const
{
    if (mMarkupValid)
        return;
    // The mask is rebuilt whole, since a single inserted or erased character can turn its
    // neighbours into markup or back into plain text.
    mMarkup.assign(mText.size(), false);
    for (std::size_t i = 0; i < mText.size();)
    {
        const std::size_t n = MarkupLength(mText, i);
        if (n == 0)
        {
            ++i;
            continue;
        }
        for (std::size_t k = i; k < i + n && k < mText.size(); ++k)
            mMarkup[k] = true;
        i += n;
    }
    mMarkupValid = true;
}

int CConsoleLine::CharWidth(int index) const
{
    BuildMarkupMask();
    if (!mFont || index < 0 || index >= Length() || mMarkup[index])
        return 0;
    return static_cast<int>(mFont->GetCharWidth(mText[index]));
}

int CConsoleLine::Wrap(int limit)
{
    // The font's generation is part of the key, so a font that changes behind the same pointer is
    // measured again.
    if (mFont && limit == mWrapWidth && mFont == mWrapFont && mFont->Generation() == mWrapGeneration)
        return PieceCount();
    mPieces.clear();
    mBreaks.assign(1, 0);
    const int length = Length();
    int width = 0;
    int i = 0;
    while (i < length)
    {
        const std::size_t markup = MarkupLength(mText, static_cast<std::size_t>(i));
        if (markup == 1 && i == length - 1)
            break; // a lone '^' at the end ends the scan
        if (markup > 0)
        {
            i += static_cast<int>(markup);
            continue;
        }
        if (width < limit)
        {
            width += CharWidth(i);
            ++i;
            continue;
        }
        const int previous = mBreaks.back();
        // Looks back for the last break character of the current piece and splits after it; with
        // none found the split falls at i, inside the word. For "ab cdef" with 10-pixel characters
        // and a limit of 50, the scan stops at index 5, finds the blank at 2 and splits at 3,
        // giving "ab " and "cdef".
        int start = i;
        for (int k = i - 1; k > previous; --k)
        {
            if (IsBreakCharacter(static_cast<unsigned char>(mText[k])))
            {
                start = k + 1;
                break;
            }
        }
        if (start <= previous)
        {
            // Every piece holds at least one character, even when none fits.
            width += CharWidth(i);
            ++i;
            continue;
        }
        // The scan goes back to the split, because the characters after it now belong to the new
        // piece and must be measured again from zero.
        mBreaks.push_back(start);
        const std::size_t atStart = MarkupLength(mText, static_cast<std::size_t>(start));
        if (atStart > 0)
        {
            width = 0;
            i = start + static_cast<int>(atStart);
        }
        else
        {
            width = CharWidth(start);
            i = start + 1;
        }
    }
    // Each continuation piece begins with the markup seen before it, so its
    // colours and style carry on; the whole piece stays within 1024 characters.
    std::string carried;
    std::size_t scanned = 0;
    for (std::size_t p = 0; p < mBreaks.size(); ++p)
    {
        const std::size_t begin = static_cast<std::size_t>(mBreaks[p]);
        const std::size_t end = p + 1 < mBreaks.size() ? static_cast<std::size_t>(mBreaks[p + 1]) : mText.size();
        // The scan position is kept between pieces, so a sequence is collected once and the
        // carried markup grows along the line. If "^1ab cd" splits before the "c", the second
        // piece becomes "^1cd".
        while (scanned < begin)
        {
            const std::size_t n = MarkupLength(mText, scanned);
            if (n > 1)
            {
                carried.append(mText, scanned, n);
                scanned += n;
            }
            else
                ++scanned;
        }
        std::string piece = p == 0 ? std::string() : carried;
        piece.append(mText, begin, end > begin ? end - begin : 0);
        if (piece.size() > static_cast<std::size_t>(MaxLineLength))
            piece.resize(MaxLineLength);
        mPieces.push_back(std::move(piece));
    }
    mWrapWidth = limit;
    mWrapFont = mFont;
    mWrapGeneration = mFont ? mFont->Generation() : 0;
    // Without a font characters measure 0, so this result is not kept as a valid wrap.
    if (!mFont)
        mWrapWidth = -1;
    return PieceCount();
}

const std::string& CConsoleLine::GetPiece(int i) const
{
    if (i < 0 || i >= PieceCount())
        return mText;
    return mPieces[i];
}

int CConsoleLine::TextWidth(int count, int start) const
{
    const int length = Length();
    if (start < 0 || start >= length)
        return 0;
    // A count above the length means the rest of the line, but one that merely runs past the end
    // gives 0. With length 10 and start 4, a count of 12 measures six characters and a count of 8
    // returns 0.
    if (count < 0 || count > length)
        count = length - start;
    if (start + count > length)
        return 0;
    int sum = 0;
    for (int i = start; i < start + count; ++i)
        sum += CharWidth(i);
    return sum;
}

int CConsoleLine::IndexAtWidth(int width, int start) const
{
    const int length = Length();
    if (start < 0)
        start = 0;
    int sum = 0;
    int i = start;
    while (i < length)
    {
        // The character that crosses the width is included: with 8-pixel characters and a width of
        // 20 the sums are 8, 16 and 24, so the result is start + 3.
        sum += CharWidth(i);
        ++i;
        if (sum > width)
            break;
    }
    return i;
}

int CConsoleLine::StepByWidth(int pixels, int start) const
{
    const int length = Length();
    if (start < 0 || start > length)
        return 0;
    if (pixels == 0)
        return start;
    int i = start;
    int sum = 0;
    if (pixels > 0)
    {
        // Moves on until the distance is covered or passed, so 20 pixels over 8-pixel characters
        // is three steps. Going forward stops at the last character, not after it.
        while (sum < pixels && i < length - 1)
        {
            sum += CharWidth(i);
            ++i;
        }
        return i;
    }
    // The mirror of the forward walk: the sum runs negative and the character before i is the one
    // being crossed, so -20 pixels is three steps back.
    while (sum > pixels && i > 0)
    {
        sum -= CharWidth(i - 1);
        --i;
    }
    return i;
}
}
