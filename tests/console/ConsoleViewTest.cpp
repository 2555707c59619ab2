/*
 * Drives the console view through keys, printed lines and elapsed time, and checks what a user
 * would see: state, edit line, notices, scrolling and size. Each test runs on the started library
 * of CLibFixture with an 800 x 600 screen and 10-pixel glyphs, so widths and row counts can be
 * worked out by hand. A refused key shows only as a beep, which is why gBeeps is compared as a
 * running total after each step. The steps within a test build on each other, so moving one
 * changes the totals and cursor positions expected below it.
 */
#include "ConsoleTestSupport.h"

using namespace CONSOLE;
using namespace CONSOLETEST;

using ConsoleView = CLibFixture;

TEST_F(ConsoleView, ConsoleKeyTogglesInEveryState)
{
    // Key returns 1 when the console takes the key and 0 when it leaves it to the game.
    console().SetState(StateClosed);
    EXPECT_EQ(console().Key('a', 0, 0), 0); // closed: keys reach the game
    EXPECT_EQ(console().Key(96, 0, 0), 1);
    EXPECT_EQ(console().GetState(), StateOpen); // window mode opens at once
    EXPECT_TRUE(console().InputActive());
    // With input inactive the window stays open but ordinary keys pass through; only the console
    // key is still taken.
    console().SetInputActive(false);
    EXPECT_EQ(console().Key('a', 0, 0), 0);
    EXPECT_EQ(console().Key(96, 0, 0), 1); // taken while input is inactive too
    EXPECT_EQ(console().GetState(), StateClosed);

    // Drop-down mode slides at 4 per second.
    console().SetDisplayMode(DisplayDropDown);
    console().SetState(StateClosed);
    console().Key(96, 0, 0);
    EXPECT_EQ(console().GetState(), StateOpening);
    // 0.125 s at 4 per second gives a progress of 0.5, half way down.
    console().Advance(0.125);
    EXPECT_FLOAT_EQ(console().Progress(), 0.5f);
    console().Key(96, 0, 0);
    EXPECT_EQ(console().GetState(), StateClosing);
    // The slide turns round from 0.5. In 0.2 s it could cover 0.8, so the progress has to stop at
    // 0 and not reach -0.3.
    console().Advance(0.2);
    EXPECT_EQ(console().GetState(), StateClosed);
    EXPECT_FLOAT_EQ(console().Progress(), 0.0f);
}

TEST_F(ConsoleView, EditingKeys)
{
    // Typing an empty text without Enter just opens the console.
    Type("", false);
    console().Key(13, 0, 0); // Enter on an empty line does nothing
    EXPECT_EQ(commands().HistoryCount(), 0);
    // Backspace with nothing before the cursor is refused with a beep.
    console().Key(8, 0, 0);
    EXPECT_EQ(gBeeps, 1);

    Type("abd", false);
    // The cursor goes from the end to before the 'd', so 'c' is inserted there and the cursor
    // stays before the 'd'.
    console().SpecialKey(KeyLeft, 0, 0);
    console().Key('c', 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "abcd");
    // Insert switches to overwriting: 'X' replaces the 'd' instead of pushing it along, and the
    // cursor ends up behind the last character.
    console().SpecialKey(KeyInsert, 0, 0);
    console().Key('X', 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "abcX");
    console().Key(127, 0, 0); // nothing after the cursor
    EXPECT_EQ(gBeeps, 2);
    console().SpecialKey(KeyHome, 0, 0);
    // At the start of the line Delete removes the 'a' without moving the cursor, so the Left that
    // follows has nowhere to go and beeps.
    console().Key(127, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "bcX");
    console().SpecialKey(KeyLeft, 0, 0);
    EXPECT_EQ(gBeeps, 3);
    console().Key(0, 0, 0); // a NUL is refused
    EXPECT_EQ(console().EditLine().Text(), "bcX");
    EXPECT_EQ(gBeeps, 4);

    console().Key(27, 0, 0); // Escape with text only empties the line
    EXPECT_EQ(console().EditLine().Text(), "");
    EXPECT_EQ(console().GetState(), StateOpen);
    // The line is empty now, so the second Escape closes the console.
    console().Key(27, 0, 0);
    EXPECT_EQ(console().GetState(), StateClosed);
}

TEST_F(ConsoleView, LineHoldsAtMost1024Characters)
{
    // Exactly 1024 characters go in without a beep; the next one is refused and the length stays.
    Type(std::string(1024, 'a'), false);
    EXPECT_EQ(gBeeps, 0);
    console().Key('b', 0, 0);
    EXPECT_EQ(gBeeps, 1);
    EXPECT_EQ(console().EditLine().Length(), 1024);
}

TEST_F(ConsoleView, PrintingWhileTypingKeepsTheTypedText)
{
    Type("half", false);
    console().SpecialKey(KeyLeft, 0, 0);
    // LibPrint formats its text, so %d takes the 5 and %% becomes a single percent sign.
    LibPrint(gConsole, "news %d%%", 5);
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(), "news 5%");
    EXPECT_EQ(console().EditLine().Text(), "half");
    EXPECT_EQ(console().CursorOffset(), 0);
    // LibPrintText must not format. As a format string this text would read arguments that were
    // never passed.
    LibPrintText(gConsole, "%s%n%d");
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(), "%s%n%d");
    // Neither a null console nor a text that formats to nothing adds an output line.
    const int before = console().OutputCount();
    LibPrint(nullptr, "nowhere");
    LibPrint(gConsole, "%s", "");
    EXPECT_EQ(console().OutputCount(), before);
}

TEST_F(ConsoleView, DisplayTextRemovesTagsAndExpandsTabs)
{
    // The cases pin these rules: closing and self-closing tags go even without a partner, while an
    // opening tag goes only if a closing tag of exactly the same name follows. Two openings may
    // share one closing tag, as in "<b>x<b>y</b>", and "</B>" does not close "<b>". A tab becomes
    // five spaces.
    struct SCase
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"<b>---------------------------------------------------------------</b>",
         "---------------------------------------------------------------"},
        {"a < b", "a < b"},
        {"<i>open", "<i>open"},
        {"x</b>y<br/>z", "xyz"},
        {"<b>bold</B>", "<b>bold"},
        {"a\tb", "a     b"},
        {"<i>one</b>two</i>", "onetwo"},
        {"</i>x<i>", "x<i>"},
        {"<<b>x</b>", "<x"},
        {"<a<b>c</a<b>", "c"},
        {"<b>x</b><b>y", "x<b>y"},
        {"<b>x<b>y</b>", "xy"},
        {"<b</b>", "<b"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CConsoleLib::DisplayText(c.text), c.shown) << c.text;
    // 400 tabs would make 2000 spaces; the result is cut at 1024 characters.
    EXPECT_EQ(CConsoleLib::DisplayText(std::string(400, '\t')).size(), 1024u);
    // Tag names beyond 64 characters are text.
    const std::string longName(65, 'n');
    // With 65 characters in the name the opening tag stays as text, but the closing tag is still
    // removed.
    const std::string longTag = "<" + longName + ">x</" + longName + ">";
    EXPECT_EQ(CConsoleLib::DisplayText(longTag), "<" + longName + ">x");
}

TEST_F(ConsoleView, NoticesKeepTheTenNewestForTheirLifetime)
{
    console().SetState(StateClosed);
    for (int i = 0; i < 12; ++i)
        LibPrint(gConsole, "line %d", i);
    ASSERT_EQ(console().NoticeCount(), 10);
    EXPECT_EQ(console().Notice(0).Text(), "line 2");
    EXPECT_EQ(console().Notice(9).Text(), "line 11");
    // The notices age separately. After another 0.6 s the numbered lines are 2.6 s old and gone
    // while "late" is only 0.6 s old; 1.9 s later it reaches 2.5 s and goes too.
    console().Advance(2.0);
    LibPrint(gConsole, "late");
    console().Advance(0.6);
    ASSERT_EQ(console().NoticeCount(), 1);
    EXPECT_EQ(console().Notice(0).Text(), "late");
    console().Advance(1.9);
    EXPECT_EQ(console().NoticeCount(), 0);
}

TEST_F(ConsoleView, HistoryWalk)
{
    Type("", false);
    console().SpecialKey(KeyUp, 0, 0); // empty history
    EXPECT_EQ(gBeeps, 1);
    EXPECT_EQ(console().EditLine().Text(), "");
    console().SpecialKey(KeyDown, 0, 0);
    EXPECT_EQ(gBeeps, 2);
    // Type presses Enter here, which is what puts each line into the history.
    Type("rem first");
    Type("rem second");
    console().SpecialKey(KeyUp, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "rem second");
    console().SpecialKey(KeyUp, 0, 0);
    // Up at the oldest entry keeps the text and beeps. The two Downs then pass "rem second" and
    // end on the empty line.
    console().SpecialKey(KeyUp, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "rem first");
    EXPECT_EQ(gBeeps, 3);
    console().SpecialKey(KeyDown, 0, 0);
    console().SpecialKey(KeyDown, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "");

    // Equal texts are stored as separate entries here, so twenty more than the limit really do
    // test the cut.
    for (int i = 0; i < CConsoleCommandManager::HistoryLimit + 20; ++i)
        commands().AddHistory("x");
    EXPECT_EQ(commands().HistoryCount(), CConsoleCommandManager::HistoryLimit);
}

TEST_F(ConsoleView, ScrollingAndPieceCount)
{
    // 800 x 600 screen: the window is 740 x 300, 30 rows of 10 pixels.
    console().Clear();
    // With no output the edit line is the only piece, so the view rests at the bottom (position 1)
    // and PageUp can only beep.
    Type("", false);
    EXPECT_EQ(console().VisibleRows(), 30);
    EXPECT_FLOAT_EQ(console().ScrollPosition(), 1.0f);
    console().SpecialKey(KeyPageUp, 0, 0);
    EXPECT_EQ(gBeeps, 1);
    for (int i = 0; i < 40; ++i)
        LibPrint(gConsole, "%s", std::string(i % 3 == 0 ? 150 : 10, 'w').c_str());
    // The count kept up while printing must equal a full recount. It exceeds 41, which is 40 lines
    // plus the edit line, because the lines of 150 characters wrap into several pieces.
    const int incremental = console().TotalPieces();
    console().Recount();
    EXPECT_EQ(console().TotalPieces(), incremental);
    EXPECT_GT(incremental, 41);
    // A page key moves by one row. The second PageDown is already at the bottom and beeps.
    console().SpecialKey(KeyPageUp, 0, 0);
    EXPECT_EQ(console().ScrollOffset(), 1);
    console().SpecialKey(KeyPageDown, 0, 0);
    console().SpecialKey(KeyPageDown, 0, 0);
    EXPECT_EQ(console().ScrollOffset(), 0);
    EXPECT_EQ(gBeeps, 2);
    gModifiers = PLATFORM::MOD_CTRL;
    console().SpecialKey(KeyHome, 0, 0);
    // The offset counts rows up from the newest text, so the top is the total less the 30 visible
    // rows.
    EXPECT_EQ(console().ScrollOffset(), incremental - 30);
    EXPECT_FLOAT_EQ(console().ScrollPosition(), 0.0f);
    console().SpecialKey(KeyEnd, 0, 0);
    EXPECT_EQ(console().ScrollOffset(), 0);
    gModifiers = PLATFORM::MOD_CTRL | PLATFORM::MOD_SHIFT; // neither
    console().SpecialKey(KeyHome, 0, 0);
    EXPECT_EQ(console().ScrollOffset(), 0);

    // The buffer keeps the newest lines only; the count follows.
    for (int i = 0; i < CConsoleLib::OutputLimit + 50; ++i)
        LibPrint(gConsole, "x");
    // A line that falls out of the buffer takes its pieces with it. What remains is one piece for
    // each kept "x" and one for the edit line.
    EXPECT_EQ(console().OutputCount(), CConsoleLib::OutputLimit);
    EXPECT_EQ(console().TotalPieces(), CConsoleLib::OutputLimit + 1);
    console().Clear();
    EXPECT_EQ(console().TotalPieces(), 1);
}

TEST_F(ConsoleView, SetSizeRefusesSmallWindows)
{
    // The result counts the refused sizes, and each size is judged alone. Width must exceed 100
    // and height 30, so (100, 31) changes the height only and (101, 30) the width only.
    EXPECT_EQ(console().SetSize(100, 31), 1);
    EXPECT_EQ(console().Height(), 31);
    EXPECT_EQ(console().SetSize(101, 30), 1);
    EXPECT_EQ(console().Width(), 101);
    EXPECT_EQ(console().SetSize(50, 0), 2);
    EXPECT_EQ(console().SetSize(400, 200), 0);
    EXPECT_EQ(console().VisibleRows(), 20);
}

TEST_F(ConsoleView, EditLineScrollsSidewaysToKeepTheCursor)
{
    Type(std::string(100, 'a'), false); // 1000 pixels in a 740-pixel window
    // With the cursor at the end the view drops characters on the left until the cursor fits into
    // the window.
    CConsoleLib::SEditView view = console().ComputeEditView();
    EXPECT_EQ(view.end, 100);
    EXPECT_GT(view.start, 0);
    EXPECT_LE(view.cursorX, console().X() + console().Width());
    // Home makes the view start at 0 again and cut the text on the right. The 10 pixels before the
    // cursor are the prompt.
    console().SpecialKey(KeyHome, 0, 0);
    view = console().ComputeEditView();
    EXPECT_EQ(view.start, 0);
    EXPECT_LT(view.end, 100);
    EXPECT_EQ(view.cursorX, console().X() + 10); // after the prompt
}
