/*
 * Runs the console's state: the printed lines, the edit line, the prompt, the short-lived notices
 * and the opening and closing slide. Printed text goes through Print, which charges it to the
 * running line's output budget, hands it to a pipe or the log, and then strips its markup for the
 * notices and the scrollback. Key and SpecialKey change the edit line and pass finished lines,
 * completion and history requests to the command manager, while Advance moves time for notices and
 * slide. The cursor and scroll offsets both count from the end, so 0 means behind the last
 * character and at the newest row. Row totals depend on font, width and height, so a change to one
 * of them is followed by Recount. Init creates the skin and has to run before LoadSkin.
 */
#include "console/ConsoleLib.h"

#include "console/ConsoleCommands.h"
#include "console/ConsoleFont.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleSkin.h"
#include "console/ConsoleTimer.h"
#include "platform/base/DataPath.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace CONSOLE
{
namespace
{
// Shift alone and Ctrl alone: a combination of modifiers means neither.
bool ShiftAlone() { return ModifierState() == PLATFORM::MOD_SHIFT; }
bool CtrlAlone() { return ModifierState() == PLATFORM::MOD_CTRL; }

// Where the tags of a line close, found in one pass, so that a line of many
// '<' costs no more to show than its length (searching the rest of the line
// for each tag's '>' and closing tag made a long one take seconds).
class STagIndex
{
public:
    // Builds both tables once for the whole text. The name table keeps views into that text, so
    // the text must outlive the index.
    explicit STagIndex(std::string_view text)
    {
        // Without a '<' the tables stay empty, so NextClose may be asked only about the position
        // of a '<' in this text.
        if (text.find('<') == std::string_view::npos)
            return;
        // The extra last entry stays npos. It ends the backward fill and answers for a '<' that is
        // the last character.
        mNextGreater.assign(text.size() + 1, std::string_view::npos);
        // Filled from the right, so each entry can reuse its neighbour's answer: for "a<b>"
        // entries 0 to 3 hold 3 and entry 4 holds npos.
        for (std::size_t i = text.size(); i-- > 0;)
            mNextGreater[i] = text[i] == '>' ? i : mNextGreater[i + 1];
        // Later closing tags overwrite earlier ones of the same name, which leaves the position of
        // the last one. That is enough to tell whether one follows a given point.
        for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1))
        {
            const std::size_t close = mNextGreater[at + 2];
            if (close != std::string_view::npos && close - at - 2 <= MaxTagName)
                mLastClosing[text.substr(at + 2, close - at - 2)] = at;
        }
    }

    // The first '>' after the '<' at `open`, or npos.
    std::size_t NextClose(std::size_t open) const { return mNextGreater[open + 1]; }

    // Whether "</name>" starts somewhere after `after`.
    bool ClosedAfter(std::string_view name, std::size_t after) const
    {
        // Names above the limit were not entered by the constructor; returning here also avoids
        // hashing a long stretch of text.
        if (name.size() > MaxTagName)
            return false;
        const auto found = mLastClosing.find(name);
        return found != mLastClosing.end() && found->second > after;
    }

private:
    // Longer names are shown as text: no markup of the game's is near it.
    static constexpr std::size_t MaxTagName = 64;
    std::vector<std::size_t> mNextGreater;
    std::unordered_map<std::string_view, std::size_t> mLastClosing;
};
}

// Accepts a decimal character code that fills the whole text. "96" passes, "12a" fails because the
// number stops before the end, and "32" and "127" fail the range test.
bool CConsoleLib::IsConsoleKeyText(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it, so an older error must be
    // wiped first.
    errno = 0;
    const long code = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    // A visible character: the blank and the control characters (Enter,
    // Backspace, Tab, Escape) are what the open console itself reads.
    return code > ' ' && code <= 255 && code != 127;
}

CConsoleLib::CConsoleLib() : mConsoleKey("cons_consoleKey", 96, VAR_PERSISTENT), mEnableLog("cons_enablelog", 1, VAR_PERSISTENT)
{
    // Set before the variable is registered, so the check is in place by the time the variable can
    // be found in the table.
    mConsoleKey.accepts = &IsConsoleKeyText;
    if (gConsoleVariables)
    {
        gConsoleVariables->AddVariable(&mConsoleKey);
        gConsoleVariables->AddVariable(&mEnableLog);
    }
}

// Takes the variables out of the table while both members still exist, in the reverse of the order
// they were added.
CConsoleLib::~CConsoleLib()
{
    if (gConsoleVariables)
    {
        gConsoleVariables->Remove(&mEnableLog);
        gConsoleVariables->Remove(&mConsoleKey);
    }
}

// 0 while no main font is set, so code that divides by it tests mMainFont first.
int CConsoleLib::LineHeight() const { return mMainFont ? mMainFont->GetHeight() : 0; }
// One line height of the window's width is kept free of text; ComputeEditView reserves the same
// amount.
int CConsoleLib::WrapWidth() const { return mWidth - LineHeight(); }

// Puts the console back to its starting state, dropping fonts, skin, output and notices. The fonts
// go before SetSize is called, so the height is not measured against an old font and Recount
// returns early. A screen of 800 by 600 gives a window of 740 by 300 at (30, 30).
void CConsoleLib::Init(int screenWidth, int screenHeight)
{
    mMoving = mResizing = mDraggingThumb = false;
    mLeftDown = mMiddleDown = mRightDown = false;
    mLeftHeld = mMiddleHeld = mRightHeld = 0;
    mSkin = std::make_unique<CConsoleSkin>();
    mScreenWidth = screenWidth;
    mScreenHeight = screenHeight;
    mMainFont.reset();
    mNoticeFont.reset();
    mTimer = std::make_unique<CConsoleTimer>();
    mCursorChar = '|';
    mCursorNotCentred = false;
    mPointerX = mPointerY = 0;
    mDisplayMode = DisplayWindow;
    mCompletionStyle = 1;
    mOutput.clear();
    mEdit = CConsoleLine(nullptr);
    // The total is one row more than the output takes, as in Clear and Recount.
    mTotalPieces = 1;
    mAnimated = mShowNotices = mCollectNotices = true;
    mNoticeCount = 0;
    mState = StateClosed;
    mProgress = 1.0f;
    mCursorOffset = 0;
    mScrollOffset = 0;
    mMaximised = mRolledUp = false;
    mNoticeLifetime = 2.5f;
    mOpenSpeed = mCloseSpeed = 4.0f;
    mBlinkRate = 2.0f;
    mDoubleClickTime = 200.0f;
    mRepeatInterval = 50.0f;
    mOverwrite = false;
    mInputActive = false;
    for (int i = 0; i < NoticeLines; ++i)
    {
        mNotices[i] = CConsoleLine(nullptr);
        mNoticeAges[i] = 0.0f;
    }
    SetSize(screenWidth - 60, screenHeight / 2);
    FitWindow();
    SetPrompt("]");
}

// Prefers a margin of 30 and otherwise lines the window up with the far edge: height 580 on a
// screen of 600 gives mY = 20. A window larger than the screen gets a negative position. A
// maximised window keeps its position.
void CConsoleLib::FitWindow()
{
    if (mMaximised)
        return;
    mY = 30 + mHeight > mScreenHeight ? mScreenHeight - mHeight : 30;
    mX = 30 + mWidth > mScreenWidth ? mScreenWidth - mWidth : 30;
}

// Keeps at most 25 characters, favouring the end. Of a 28-character prompt the last 25 are kept
// and the first three of those become "...", so 22 of the original characters remain.
void CConsoleLib::SetPrompt(std::string_view text)
{
    std::string prompt(text);
    if (prompt.size() > 25)
    {
        prompt = prompt.substr(prompt.size() - 25);
        prompt.replace(0, 3, "...");
    }
    mPrompt.SetRawText(prompt);
    mPrompt.SetFont(mMainFont.get());
}

// Slot 1 is the main font, slot 2 the notice font and 0 loads both. Each slot gets a font object
// of its own, because SetFont takes ownership.
void CConsoleLib::LoadFont(const char* file, int slot)
{
    // Opening the file first means that a missing one returns before SetFont, and the present
    // fonts stay in use.
    std::FILE* probe = file ? std::fopen(PLATFORM::ResolveDataPath(file).c_str(), "r") : nullptr;
    if (!probe)
    {
        std::printf("The file %s does not exist.\n", file ? file : "");
        return;
    }
    std::fclose(probe);
    for (int s : {1, 2})
    {
        if (slot != 0 && slot != s)
            continue;
        auto font = std::make_unique<CConsoleFont>();
        if (!font->LoadFile(file))
            LibPrint(this, "%s : An error occured while loading %s", "LoadFont", file);
        SetFont(std::move(font), s);
    }
}

// The console owns the fonts and the lines receive plain pointers. Moving the new font in destroys
// the old one, so the lines of that slot must be given the new pointer straight away. Other glyph
// widths wrap differently, hence the Recount at the end.
void CConsoleLib::SetFont(std::unique_ptr<CConsoleFont> font, int slot)
{
    if (slot == 1)
    {
        mMainFont = std::move(font);
        for (CConsoleLine& line : mOutput)
            line.SetFont(mMainFont.get());
        mEdit.SetFont(mMainFont.get());
        mPrompt.SetFont(mMainFont.get());
    }
    else if (slot == 2)
    {
        mNoticeFont = std::move(font);
        for (CConsoleLine& line : mNotices)
            line.SetFont(mNoticeFont.get());
    }
    Recount();
}

bool CConsoleLib::LoadSkin(const char* file)
{
    const bool ok = mSkin->Load(file, mWidth, mHeight, mMainFont.get());
    if (!ok)
        LibPrint(this, "^1ERROR: An error occured while loading the skin.");
    // The skin is told the window's present flags again after loading, whether or not the load
    // succeeded.
    mSkin->SetMaximised(mMaximised);
    mSkin->SetRolledUp(mRolledUp);
    return ok;
}

// Sets a state directly. Without sliding, the two moving states become their end states at once.
// With sliding they are kept, and progress and input are left as they were for Advance to carry
// on.
void CConsoleLib::SetState(int state)
{
    mState = state;
    if (!Sliding())
    {
        if (mState == StateOpening)
            mState = StateOpen;
        if (mState == StateClosing)
            mState = StateClosed;
    }
    if (mState == StateOpen)
    {
        mProgress = 1.0f;
        mInputActive = true;
    }
    else if (mState == StateClosed)
    {
        mProgress = 0.0f;
        mInputActive = false;
    }
}

// A closing console counts as closed here, so the key reverses a slide halfway, continuing from
// the present mProgress. Input is accepted from the start of the opening slide.
void CConsoleLib::Toggle()
{
    if (mState == StateClosed || mState == StateClosing)
    {
        mState = Sliding() ? StateOpening : StateOpen;
        mInputActive = true;
        if (mState == StateOpen && !Sliding())
            mProgress = 1.0f;
    }
    else
        Close();
}

// Input stops at once, even though a sliding window stays in the closing state until Advance
// brings mProgress to 0.
void CConsoleLib::Close()
{
    mState = Sliding() ? StateClosing : StateClosed;
    mInputActive = false;
}

// Ages the notices, drops the expired ones, then moves the slide. Speeds are in whole openings per
// second: at 4, a full slide takes 0.25 seconds.
void CConsoleLib::Advance(double seconds)
{
    for (int i = 0; i < mNoticeCount; ++i)
        mNoticeAges[i] += static_cast<float>(seconds);
    int kept = 0;
    for (int i = 0; i < mNoticeCount; ++i)
    {
        if (mNoticeAges[i] >= mNoticeLifetime)
            continue;
        // Survivors move down in place. As kept never exceeds i, no notice is overwritten before
        // it has been looked at.
        if (kept != i)
        {
            mNotices[kept].SetRawText(mNotices[i].Text());
            mNoticeAges[kept] = mNoticeAges[i];
        }
        ++kept;
    }
    // The slots behind the survivors still hold texts that were moved or have expired, so they are
    // emptied before the count shrinks.
    for (int i = kept; i < mNoticeCount; ++i)
        mNotices[i].Reset();
    mNoticeCount = kept;

    if (Sliding())
    {
        if (mState == StateOpening)
            mProgress += static_cast<float>(seconds) * mOpenSpeed;
        else if (mState == StateClosing)
            mProgress -= static_cast<float>(seconds) * mCloseSpeed;
        if (mState == StateOpening && mProgress >= 1.0f)
        {
            mState = StateOpen;
            mProgress = 1.0f;
        }
        else if (mState == StateClosing && mProgress <= 0.0f)
        {
            mState = StateClosed;
            mProgress = 0.0f;
        }
    }
    else if (mState == StateOpening)
    {
        mState = StateOpen;
        mProgress = 1.0f;
    }
    else if (mState == StateClosing)
    {
        mState = StateClosed;
        mProgress = 0.0f;
    }
}

// Notices are stored oldest first. When all slots are taken, texts and ages move down together by
// one, the oldest is lost, and the new text takes the last slot with age 0.
void CConsoleLib::AddNotice(const std::string& text)
{
    if (mNoticeCount < NoticeLines)
        ++mNoticeCount;
    else
        for (int i = 0; i + 1 < NoticeLines; ++i)
        {
            mNotices[i].SetRawText(mNotices[i + 1].Text());
            mNoticeAges[i] = mNoticeAges[i + 1];
        }
    mNotices[mNoticeCount - 1].SetRawText(text);
    mNoticeAges[mNoticeCount - 1] = 0.0f;
}

// Turns printed text into what is shown: tabs become five blanks and paired tags vanish, so
// "<b>hi</b>" gives "hi". A '<' without a later '>' stays as text, as does an opening tag with no
// matching closing tag.
std::string CConsoleLib::DisplayText(std::string_view text)
{
    const STagIndex tags(text);
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < static_cast<std::size_t>(MaxLineLength);)
    {
        const char c = text[i];
        if (c == '\t')
        {
            out.append(5, ' ');
            ++i;
            continue;
        }
        if (c == '<')
        {
            const std::size_t close = tags.NextClose(i);
            if (close != std::string_view::npos)
            {
                // Tags such as "</b>" or "<br/>" are hidden without looking for a partner. For
                // others everything between '<' and '>' is the name, so "<b x>" is not matched by
                // "</b>".
                const bool closing = text[close - 1] == '/' || (i + 1 < text.size() && text[i + 1] == '/');
                // An opening tag is hidden only when its closing tag follows.
                if (closing || tags.ClosedAfter(text.substr(i + 1, close - i - 1), close))
                {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Up to the next tab or tag as one piece.
        const std::size_t end = std::min(text.find_first_of("<\t", i + 1), text.size());
        // The loop condition keeps out shorter than the limit here, so the subtraction cannot wrap
        // around. Searching from i + 1 makes each piece at least one character long, even when it
        // starts with a '<' that is shown.
        out.append(text.substr(i, std::min(end - i, static_cast<std::size_t>(MaxLineLength) - out.size())));
        i = end;
    }
    // Only a tab can pass the limit, because its five blanks are added without a check: one
    // character below the limit it ends four above.
    if (out.size() > static_cast<std::size_t>(MaxLineLength))
        out.resize(MaxLineLength);
    return out;
}

// Keeps the row total current by adding the new line's rows and taking off those of dropped lines,
// instead of wrapping the whole output again for each print.
void CConsoleLib::AppendOutput(const std::string& text)
{
    mOutput.emplace_back(mMainFont.get());
    mOutput.back().SetRawText(text);
    if (mMainFont)
        mTotalPieces += mOutput.back().Wrap(WrapWidth());
    while (static_cast<int>(mOutput.size()) > OutputLimit)
    {
        // The rows must be taken off before pop_front destroys the line that knows their number.
        if (mMainFont)
            mTotalPieces -= mOutput.front().PieceCount();
        mOutput.pop_front();
    }
    mCursorOffset = 0;
    if (mMainFont)
    {
        mVisibleRows = mHeight / LineHeight();
        // Dropping old lines can leave fewer rows than the offset reaches back. The inner max
        // keeps the upper bound from going below 0 when the output is shorter than the window.
        mScrollOffset = std::clamp(mScrollOffset, 0, std::max(0, mTotalPieces - mVisibleRows));
    }
}

// The order matters: the budget is charged first, so piped text counts as well, and text taken by
// a pipe is neither logged nor shown. The log receives the text with its markup, the screen the
// result of DisplayText.
void CConsoleLib::Print(std::string_view text)
{
    if (text.empty() || (gConsoleCommands && !gConsoleCommands->TakeOutput(text.size())))
        return;
    if (gConsoleCommands && gConsoleCommands->IsPiping())
    {
        gConsoleCommands->CollectOutput(text);
        return;
    }
    if (mEnableLog.intValue != 0 && gConsoleLog)
        gConsoleLog->WriteLine(text);
    const std::string shown = DisplayText(text);
    if (mCollectNotices)
        AddNotice(shown);
    AppendOutput(shown);
}

// Wraps the whole output anew and counts its rows. Only whole rows count as visible: height 300
// with a line height of 12 gives 25. The scroll offset is not adjusted here; that is left to the
// callers.
void CConsoleLib::Recount()
{
    if (!mMainFont)
        return;
    mVisibleRows = mHeight / LineHeight();
    mTotalPieces = 1;
    const int width = WrapWidth();
    for (CConsoleLine& line : mOutput)
        mTotalPieces += line.Wrap(width);
}

// Returns how many of the two sizes were refused, 0 to 2; each is judged alone, so one may be
// applied while the other is not. Width must exceed 100, and with a main font height must exceed
// three line heights, so at least 37 for a line height of 12.
int CConsoleLib::SetSize(int width, int height)
{
    int rejected = 0;
    if (width > 100)
    {
        mWidth = width;
        if (mSkin && mSkin->Background())
            mSkin->Background()->SetDrawSize(width, -1);
    }
    else
        ++rejected;
    if (height <= 0 || (mMainFont && height <= 3 * LineHeight()))
        ++rejected;
    else
    {
        const bool changed = height != mHeight;
        mHeight = height;
        if (mSkin && mSkin->Background())
            mSkin->Background()->SetDrawSize(-1, height);
        if (changed && mMainFont)
        {
            Recount();
            // A taller window lowers the largest offset: with 40 rows, going from 25 to 30 visible
            // rows lowers it from 15 to 10.
            mScrollOffset = std::clamp(mScrollOffset, 0, std::max(0, mTotalPieces - mVisibleRows));
        }
    }
    // A new width changes the wrapping even when the height stayed the same.
    Recount();
    return rejected;
}

void CConsoleLib::Clear()
{
    mOutput.clear();
    mCursorOffset = 0;
    mScrollOffset = 0;
    // Needed in its own right, since Recount does nothing without a main font.
    mTotalPieces = 1;
    Recount();
}

void CConsoleLib::Stats()
{
    LibPrint(this, "^6Console stats :");
    LibPrint(this, "   Allocated lines : %d", static_cast<int>(mOutput.size()) + 1);
    LibPrint(this, "   Used lines      : %d", static_cast<int>(mOutput.size()) + 1);
    LibPrint(this, "   Nbr true lines  : %d", mTotalPieces);
    LibPrint(this, "   Max Lines       : %d", mVisibleRows);
}

void CConsoleLib::ClearEditLine()
{
    mEdit.Reset();
    mCursorOffset = 0;
}

// Null gives an empty line. The cursor keeps its distance from the end, cut to the new length:
// offset 3 with the new text "ab" becomes 2.
void CConsoleLib::SetEditLine(const char* text)
{
    mEdit.SetRawText(text ? text : "");
    mCursorOffset = std::clamp(mCursorOffset, 0, mEdit.Length());
}

// Positive moves right. The offset counts from the end, so the delta is subtracted: in "abc" at
// offset 0, a delta of -1 gives 1, in front of 'c'. A move past either end beeps and changes
// nothing.
void CConsoleLib::MoveCursor(int delta)
{
    const int next = mCursorOffset - delta;
    if (next < 0 || next > mEdit.Length())
    {
        Beep();
        return;
    }
    mCursorOffset = next;
}

// Direction 0 goes one row towards older output, 1 one row towards newer, 2 to the oldest and 3 to
// the newest. Rows are recounted first so that the limits fit the present wrapping.
void CConsoleLib::Scroll(int direction)
{
    Recount();
    if (mTotalPieces < mVisibleRows)
    {
        Beep();
        return;
    }
    const int most = mTotalPieces - mVisibleRows;
    switch (direction)
    {
    case 0:
        if (mScrollOffset + 1 <= most)
            ++mScrollOffset;
        else
            Beep();
        break;
    case 1:
        if (mScrollOffset - 1 >= 0)
            --mScrollOffset;
        else
            Beep();
        break;
    case 2:
        mScrollOffset = most;
        break;
    case 3:
        mScrollOffset = 0;
        break;
    default:
        break;
    }
}

// Returns 1 when the console used the character and 0 when it did not. The console key is tested
// before the state, so it also works while closed and never reaches the edit line.
int CConsoleLib::Key(unsigned char character, int, int)
{
    if (character == static_cast<unsigned char>(mConsoleKey.intValue) && mConsoleKey.intValue >= 0 &&
        mConsoleKey.intValue <= 255)
    {
        Toggle();
        if (mState == StateOpening || mState == StateOpen)
            mHistoryIndex = 0;
        return 1;
    }
    if (!mInputActive || (mState != StateOpen && mState != StateOpening))
        return 0;
    // Remembers the key before this one, so that a second Tab in a row steps through the
    // candidates while a Tab after another key starts a new completion.
    const int previous = mPreviousKey;
    mPreviousKey = character;
    // The cursor as a position from the start: length 5 and offset 2 give 3.
    const int index = mEdit.Length() - mCursorOffset;
    switch (character)
    {
    case 0:
        // A NUL would end the line early wherever it is handed on as C text.
        Beep();
        break;
    case 8:
        if (index <= 0)
            Beep();
        else
            mEdit.EraseAt(index - 1);
        break;
    case 9:
    {
        std::string result;
        bool changed = false;
        if (gConsoleCommands)
            changed = previous == 9 ? gConsoleCommands->CompleteNext(ShiftAlone(), result)
                                    : gConsoleCommands->CompleteFirst(mEdit.Text(), ShiftAlone(), result);
        if (changed)
        {
            SetEditLine(result.c_str());
            mCursorOffset = 0;
        }
        break;
    }
    case 13:
        if (mEdit.Length() > 0)
        {
            mHistoryIndex = 0;
            // A copy, because the command that runs may change the edit line itself.
            const std::string line = mEdit.Text();
            if (gConsoleCommands)
                gConsoleCommands->ExecuteLine(line);
        }
        break;
    case 27:
        // Escape on an empty line closes the console; on a line with text it only clears the text.
        if (mEdit.Length() == 0)
            Close();
        ClearEditLine();
        break;
    case 127:
        if (mCursorOffset <= 0)
            Beep();
        else
        {
            mEdit.EraseAt(index);
            // The erased character lay behind the cursor, so the distance to the end shrinks:
            // "abcd" at offset 2 loses 'c' and becomes "abd" at offset 1.
            --mCursorOffset;
        }
        break;
    default:
        if (mOverwrite && index < mEdit.Length())
        {
            mEdit.ReplaceAt(index, static_cast<char>(character));
            // Replacing keeps the length, so the cursor must be moved on; after an insertion the
            // longer text does that by itself.
            --mCursorOffset;
        }
        else if (!mEdit.InsertAt(index, static_cast<char>(character)))
            Beep();
        break;
    }
    return 1;
}

int CConsoleLib::SpecialKey(unsigned char code, int, int)
{
    if (!mInputActive || (mState != StateOpen && mState != StateOpening))
    {
        mHistoryIndex = 0;
        return 0;
    }
    mPreviousKey = code;
    const int entries = gConsoleCommands ? gConsoleCommands->HistoryCount() : 0;
    switch (code)
    {
    case KeyLeft:
        MoveCursor(-1);
        break;
    case KeyRight:
        MoveCursor(+1);
        break;
    case KeyUp:
    case KeyDown:
        // Index 0 is the empty line and 1 the newest entry. With three entries, Up at 3 goes to 4,
        // is put back to 3 and beeps. Text typed before the first Up is replaced, and coming back
        // to 0 gives an empty line.
        mHistoryIndex += code == KeyUp ? 1 : -1;
        if (mHistoryIndex > entries)
        {
            mHistoryIndex = entries;
            Beep();
        }
        if (mHistoryIndex < 0)
        {
            mHistoryIndex = 0;
            Beep();
        }
        SetEditLine(mHistoryIndex == 0 || !gConsoleCommands ? "" : gConsoleCommands->GetHistory(mHistoryIndex));
        mCursorOffset = 0;
        break;
    case KeyPageUp:
        Scroll(0);
        break;
    case KeyPageDown:
        Scroll(1);
        break;
    case KeyHome:
    case KeyEnd:
        // With Ctrl alone these keys scroll the output to its oldest or newest row; otherwise they
        // move the cursor to the start or end of the edit line.
        if (CtrlAlone())
        {
            Recount();
            if (mTotalPieces <= mVisibleRows)
                Beep();
            else
                mScrollOffset = code == KeyHome ? mTotalPieces - mVisibleRows : 0;
        }
        else
            mCursorOffset = code == KeyHome ? mEdit.Length() : 0;
        break;
    case KeyInsert:
        mOverwrite = !mOverwrite;
        break;
    default:
        break;
    }
    return 1;
}

// 1 at the newest row and 0 at the oldest: with 40 rows, 25 visible and offset 5 it is 1 - 5/15,
// about 0.67. Output that fits gives 1, which also avoids dividing by zero.
float CConsoleLib::ScrollPosition() const
{
    const int range = mTotalPieces - mVisibleRows;
    if (range <= 0)
        return 1.0f;
    return 1.0f - static_cast<float>(mScrollOffset) / static_cast<float>(range);
}

// The visible share of the rows, such as 25/40 = 0.625. It exceeds 1 when the output is shorter
// than the window.
float CConsoleLib::ScrollSize() const
{
    if (mTotalPieces <= 0)
        return 1.0f;
    return static_cast<float>(mVisibleRows) / static_cast<float>(mTotalPieces);
}

// Picks the part of the edit line, from start up to but not including end, that fits beside the
// prompt with the cursor in it, and works out the cursor's x in window coordinates.
CConsoleLib::SEditView CConsoleLib::ComputeEditView() const
{
    SEditView view;
    const int lh = LineHeight();
    const int available = mWidth - lh;
    const int promptWidth = mPrompt.TextWidth(-1, 0);
    const int length = mEdit.Length();
    const int cursor = length - mCursorOffset;
    if (promptWidth + mEdit.TextWidth(-1, 0) < available)
    {
        view.start = 0;
        view.end = length;
    }
    else if (promptWidth + mEdit.TextWidth(cursor, 0) > available)
    {
        view.end = cursor;
        // The width passed is the room beside the prompt, made negative to step back from the
        // cursor: window 740, line height 12 and prompt 10 give -718.
        view.start = mEdit.StepByWidth(promptWidth + lh - mWidth, cursor - 1);
    }
    else
    {
        view.start = 0;
        view.end = mEdit.IndexAtWidth(available - promptWidth, 0);
    }
    // start is limited first because it is the lower bound for end.
    view.start = std::clamp(view.start, 0, length);
    view.end = std::clamp(view.end, view.start, length);
    view.cursorX = mX + promptWidth + mEdit.TextWidth(cursor - view.start, view.start);
    return view;
}
}
