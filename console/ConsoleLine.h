#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace CONSOLE
{
class CConsoleFont;

// One line of console text (at most 1024 characters, markup included) with
// the pieces it is wrapped into for a pixel width. The wrap is kept until the
// text, the width or the font changes, so re-wrapping an unchanged line is free.
class CConsoleLine
{
public:
    explicit CConsoleLine(CConsoleFont* font = nullptr);

    void SetFont(CConsoleFont* font);
    CConsoleFont* GetFont() const { return mFont; }

    // printf-formatted text, at most 1024 characters.
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Text as it stands, cut at 1024 characters.
    void SetRawText(std::string_view text);
    void Reset();

    const std::string& Text() const { return mText; }
    int Length() const { return static_cast<int>(mText.size()); }

    // Edits (used by the edit line). False when refused (full line, bad index).
    bool InsertAt(int index, char c);
    bool ReplaceAt(int index, char c);
    bool EraseAt(int index);

    // Splits the text into pieces no wider than the limit; returns their count.
    int Wrap(int width);
    int PieceCount() const { return static_cast<int>(mPieces.size()); }
    // The i-th piece of the last wrap; the whole text when i is out of range.
    const std::string& GetPiece(int i) const;

    // Pixel width of count characters from start (markup takes none); 0 for a
    // start outside the text or a stretch past its end; count < 0 or above
    // the length means to the end.
    int TextWidth(int count, int start) const;
    // Index after the character that makes the stretch from start wider than
    // width (the text's length when it never gets wider).
    int IndexAtWidth(int width, int start) const;
    // Index reached by moving a pixel distance from start (backwards when
    // negative, never before index 0); a start outside 0..length gives 0.
    int StepByWidth(int pixels, int start) const;

    static bool IsBreakCharacter(unsigned char c);

private:
    int CharWidth(int index) const;
    void Invalidate();
    void BuildMarkupMask() const;

    CConsoleFont* mFont = nullptr;
    std::string mText;
    std::vector<std::string> mPieces;
    std::vector<int> mBreaks;
    // Wrap cache key.
    int mWrapWidth = -1;
    const CConsoleFont* mWrapFont = nullptr;
    unsigned mWrapGeneration = 0;
    // Per character: part of a markup sequence (computed on demand).
    mutable std::vector<bool> mMarkup;
    mutable bool mMarkupValid = false;
};
}
