/*
 * Tests skin loading and layout on CConsoleSkin directly, then mouse handling on the console
 * window that uses the skin. Skin texts are written to the working directory together with a 256 x
 * 96 map, so piece limits and pixel results follow from known sizes. A loaded skin is placed by
 * Layout, after which SetPointer and SetScrollBar update what the hit queries and pieces report.
 * Skin coordinates grow upwards while window and mouse coordinates grow downwards, so tests that
 * aim at a skin piece convert with 600 - y. The manual clock drives double clicks and scroll
 * repeats.
 */
#include "ConsoleTestSupport.h"

#include "console/ConsoleSkin.h"

#include <regex>

using namespace CONSOLE;
using namespace CONSOLETEST;

namespace
{
// The shipped skin, pointed at a TGA map written by the test.
std::string DefaultSkinText()
{
    std::string text = ReadFile(fs::path(TT_SOURCE_DIR) / "data/console/default.skin");
    return std::regex_replace(text, std::regex("skinmap\\.png"), "map.tga");
}

void WriteMap()
{
    // Colours are RGBA with red in the top byte, so this is opaque red; an alpha of 0 in a cut
    // piece then has to come from outside the map.
    WriteTga("map.tga", 256, 96, [](int, int) { return 0xFF0000FFu; });
}

// A map, a title side and a border are enough to load. The second number of DIMS is the height, so
// TopFrame becomes 20 and BottomFrame 6.
const char* const MinimalSkin = "SKIN_MAP map.tga\n"
                                "TITLE_BAR { TITLE_BORDER TOP }\n"
                                "BORDER { TOP_BORDER { DIMS { 8 20 } } BOTTOM_BORDER { DIMS { 8 6 } } }\n";
}

class ConsoleSkin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CConsoleLog::ForgetStarted();
        LibInit(800, 600);
        WriteMap();
    }
    void TearDown() override { LibShutdown(); }
    bool LoadText(CConsoleSkin& skin, const std::string& text)
    {
        WriteFile("test.skin", text);
        return skin.Load("test.skin", 400, 300, nullptr);
    }
    CTempDir mDir;
};

TEST_F(ConsoleSkin, MinimalSkinLoadsWithoutScrollBar)
{
    CConsoleSkin skin;
    ASSERT_TRUE(LoadText(skin, MinimalSkin));
    EXPECT_EQ(skin.Status(), 1);
    EXPECT_EQ(skin.ScrollBarWidth(), 0);
    EXPECT_EQ(skin.TopFrame(), 20);
    EXPECT_EQ(skin.BottomFrame(), 6);
    EXPECT_EQ(skin.TitleSide(), SideTop);
    skin.Layout(10, 500, 300, 200);
    skin.SetScrollBar(0.5f, 0.5f); // nothing to place
    // Layout takes left, top, width and height with y growing upwards. The frame above the top
    // edge covers 500 to 520, so y 510 is on the title bar; the one below ends at 300 - 6 = 294,
    // so 200 is outside.
    skin.SetPointer(50, 510, 0, 0, 0);
    EXPECT_TRUE(skin.OverTitleBar());
    EXPECT_TRUE(skin.Inside());
    EXPECT_FALSE(skin.OverCloseButton());
    skin.SetPointer(50, 200, 0, 0, 0);
    EXPECT_FALSE(skin.Inside());
}

TEST_F(ConsoleSkin, BrokenFilesFailAndMeasureNothing)
{
    const std::string map = "SKIN_MAP map.tga\n";
    const std::string title = "TITLE_BAR { TITLE_BORDER TOP }\n";
    const std::string border = "BORDER { TOP_BORDER { DIMS { 8 20 } } }\n";
    // Status 2 is a text the parser refuses, 0 one that parses but lacks the border or the map; 1
    // means loaded. Sizes of 0 and below, unknown words and missing braces belong to the first
    // kind.
    struct SCase
    {
        std::string text;
        int status;
    } cases[] = {
        {map + title + "BORDER { TOP_BORDER { DIMS { 8 20 } FILLMODE WAVY } }", 2},
        {map + title + "BORDER { TOP_BORDER { DIMS { 0 20 } } }", 2},
        {map + title + border + "CLOSE_BUTTON { DIMS { 14 -1 } }", 2},
        {map + title + border + "CLOSE_BUTTON { RELATIVE XX }", 2},
        {map + title + border + "CLOSE_BUTTON { DIMS 14 14 }", 2},
        {map + "TITLE_BAR { TITLE_BORDER DIAGONAL }" + border, 2},
        {map + "TITLE_BAR { TITLE_MODE RIGHT }" + border, 2},
        {map + title + border + "VSCROLL_BAR { POSITION MIDDLE }", 2},
        {map + title + "BORDER { TOP_BORDER { DIMS { 8 20 }", 2}, // unterminated
        {map + title, 0},                                           // no border
        {title + border, 0},                                        // no map
    };
    for (const SCase& c : cases)
    {
        CConsoleSkin skin;
        EXPECT_FALSE(LoadText(skin, c.text)) << c.text;
        EXPECT_EQ(skin.Status(), c.status) << c.text;
        EXPECT_EQ(skin.TopFrame(), 0);
        EXPECT_EQ(skin.ScrollBarWidth(), 0);
        skin.Layout(0, 100, 100, 100); // neither laid out nor drawn
        skin.SetScrollBar(1.0f, 1.0f);
    }
    CConsoleSkin none;
    EXPECT_FALSE(none.Load("missing.skin", 1, 1, nullptr));
}

// A piece larger than the map it is cut from would only ask for memory (a
// DIMS of 100000 x 100000 is 40 GB of pixels).
TEST_F(ConsoleSkin, PiecesLargerThanTheMapAreRefusedWithTheirLine)
{
    const std::string start = "SKIN_MAP map.tga\nTITLE_BAR { TITLE_BORDER TOP }\n";
    const std::string border = "BORDER { TOP_BORDER { DIMS { 8 20 } } }\n";
    for (const std::string& piece : {std::string("CLOSE_BUTTON {\n DIMS { 100000 100000 } }\n"),
                                     std::string("CLOSE_BUTTON {\n DIMS { 257 4 } }\n"),
                                     std::string("TITLE_BAR {\n TITLE_MAP { 0 0 4 97 } }\n"),
                                     std::string("VSCROLL_BAR {\n BACKGROUND { 0 0 100000 100000 } }\n")})
    {
        CConsoleSkin skin;
        const int before = gConsole->OutputCount();
        EXPECT_FALSE(LoadText(skin, start + border + piece)) << piece;
        EXPECT_EQ(skin.Status(), 2) << piece;
        ASSERT_GT(gConsole->OutputCount(), before) << piece;
        EXPECT_EQ(gConsole->OutputLine(gConsole->OutputCount() - 1).Text(),
                  "test.skin (line 5) : the piece is larger than the skin map (256 x 96).")
            << piece;
    }
    // The whole map is still a piece.
    CConsoleSkin whole;
    EXPECT_TRUE(LoadText(whole, start + border + "CLOSE_BUTTON { DIMS { 256 96 } }\n"));
}

// Positions are only clamped to the int range, so a look far outside the
// map must not overflow when its size is added.
TEST_F(ConsoleSkin, LooksFarOutsideTheMapAreTransparent)
{
    CConsoleSkin skin;
    ASSERT_TRUE(LoadText(skin, std::string(MinimalSkin) +
                                   "MAXIMISE_BUTTON{ACTIVE{8099999999 4}INACTIVE{4 -8099999999}DIMS{4 4}}\n"));
    // Button 1 is the maximise button; looks[0] is cut at INACTIVE and looks[1] at ACTIVE. The 64
    // zero bytes are 4 x 4 pixels of four channels.
    const SSkinButton* button = skin.Button(1);
    ASSERT_NE(button, nullptr);
    for (int look = 0; look < 2; ++look)
        EXPECT_EQ(button->looks[look].texture->Image().pixels, std::vector<std::uint8_t>(64, 0)) << look;
}

TEST_F(ConsoleSkin, ButtonsAreAnchoredToTheirCorner)
{
    CConsoleSkin skin;
    ASSERT_TRUE(LoadText(skin, std::string(MinimalSkin) +
                                   "CLOSE_BUTTON { DIMS { 10 10 } POSITION { 5 3 } RELATIVE TR }\n"
                                   "ROLLUP_BUTTON { DIMS { 10 10 } POSITION { 2 4 } RELATIVE BL }\n"
                                   "MAXIMISE_BUTTON { DIMS { 4 4 } }\nMAXIMISE_BUTTON { DIMS { 9 9 } }\n"
                                   "VSCROLL_BAR { SCROLLER { MIDDLE { DIMS { 12 8 } } } }\n"));
    skin.Layout(100, 500, 300, 200);
    // POSITION counts x to the right and y downwards from the anchored corner, so the 3 is
    // subtracted. On the right side the 12 wide scroll bar comes between: 100 + 300 + 5 + 12 =
    // 417.
    const SSkinButton* close = skin.Button(0);
    EXPECT_EQ(close->x, 100 + 300 + 5 + 12); // right of the scroll bar
    EXPECT_EQ(close->y, 500 - 3);
    const SSkinButton* roll = skin.Button(3);
    EXPECT_EQ(roll->x, 100 + 2);
    EXPECT_EQ(roll->y, 500 - 200 - 4);
    EXPECT_EQ(skin.Button(1)->w, 9); // a repeated block replaces the first

    skin.SetPointer(close->x, close->y, 0, 0, 0); // edges belong to the button
    EXPECT_TRUE(skin.OverCloseButton());
    EXPECT_EQ(skin.Button(0)->state, 1);
    // The third argument is the held button, which turns state 1 into 2. The range is inclusive at
    // both ends: an offset of 10 still hits a 10 wide button, 11 misses.
    skin.SetPointer(close->x + 10, close->y - 10, 1, 0, 0);
    EXPECT_EQ(skin.Button(0)->state, 2);
    skin.SetPointer(close->x + 11, close->y, 0, 0, 0);
    EXPECT_FALSE(skin.OverCloseButton());

    // Maximised without a restore button: no maximise hit at all.
    skin.SetMaximised(true);
    const SSkinButton* max = skin.Button(1);
    skin.SetPointer(max->x + 1, max->y - 1, 0, 0, 0);
    EXPECT_FALSE(skin.OverMaximiseButton());
    skin.SetMaximised(false);
    // No new SetPointer is needed: the hit is judged again for the pointer's last position once
    // the window is no longer maximised.
    EXPECT_TRUE(skin.OverMaximiseButton());
}

// POSITION values take the whole int range from the file: negating the
// lowest and adding the window's size to the highest once overflowed. The
// placed items stay within 2^24 pixels of the origin.
TEST_F(ConsoleSkin, PositionsAtTheEndsOfTheIntRangeArePlacedWithoutOverflow)
{
    const std::string far = "POSITION { 2147483647 -2147483648 }";
    const std::string nearFar = "POSITION { -2147483648 2147483647 }";
    const std::string corner = " DIMS { 8 8 } ";
    CConsoleSkin skin;
    ASSERT_TRUE(LoadText(skin, "SKIN_MAP map.tga\n"
                               "TITLE_BAR { TITLE_BORDER TOP TITLE_MAP { 0 0 8 8 } " + far + " RELATIVE BR }\n"
                               "CLOSE_BUTTON { DIMS { 10 10 } " + far + " RELATIVE TR }\n"
                               "ROLLUP_BUTTON { DIMS { 10 10 } " + nearFar + " RELATIVE BL }\n"
                               "VSCROLL_BAR { SCROLLER { MIDDLE { DIMS { 12 8 } } } }\n"
                               "BORDER { TOP_LEFT_CORNER {" + corner + nearFar + "} TOP_RIGHT_CORNER {" + corner +
                               far + "} BOTTOM_LEFT_CORNER {" + corner + nearFar + "} BOTTOM_RIGHT_CORNER {" +
                               corner + far + "} TOP_BORDER { DIMS { 8 20 } } BOTTOM_BORDER { DIMS { 8 6 } } "
                               "LEFT_BORDER { DIMS { 4 8 } } RIGHT_BORDER { DIMS { 4 8 } } }\n"));
    skin.Layout(100, 500, 300, 200);
    constexpr int Limit = 1 << 24;
    const SSkinButton* close = skin.Button(0);
    // Both the offset and the result are limited. For close the offset becomes 2^24, and adding
    // 100 + 300 + 12 goes past the limit, so x is cut back to it. For roll the offset becomes
    // -2^24, and 100 - 2^24 is within range, so the anchor still shows in the result.
    EXPECT_EQ(close->x, Limit);
    EXPECT_EQ(close->y, Limit);
    const SSkinButton* roll = skin.Button(3);
    EXPECT_EQ(roll->x, 100 - Limit);
    EXPECT_EQ(roll->y, 500 - 200 - Limit);
    for (int x : {-Limit, 0, 150, Limit})
    {
        skin.SetPointer(x, x, 1, 0, 0);
        EXPECT_FALSE(skin.OverCloseButton() && skin.OverRollUpButton()) << x;
        (void)skin.Inside();
        (void)skin.OverTitleBar();
    }
}

TEST_F(ConsoleSkin, ScrollerSizeAndPosition)
{
    CConsoleSkin skin;
    WriteFile("test.skin", DefaultSkinText());
    ASSERT_TRUE(skin.Load("test.skin", 400, 300, nullptr));
    ASSERT_EQ(skin.ScrollBarWidth(), 14);
    skin.Layout(0, 500, 300, 228); // track: 228 - 14 - 14 = 200
    const SSkinScrollBar& bar = *skin.ScrollBar();
    EXPECT_EQ(bar.trackH, 200);
    // The arguments are the position, where 1 is the bottom, and the scroller's share of the
    // track. One hundredth of 200 is 2, raised to 16; the top then lies at 486 - 184 = 302 and the
    // bottom at 302 - 16 = 286, which is 500 - 228 + 14.
    skin.SetScrollBar(1.0f, 0.01f);
    EXPECT_EQ(bar.scrollerHeight, 16); // never below the three fixed pieces
    EXPECT_EQ(bar.top.y, 500 - 14 - (200 - 16));
    EXPECT_EQ(bar.bottom.y - bar.bottom.h, 500 - 228 + 14); // rests on the down arrow
    skin.SetScrollBar(0.0f, 2.0f);
    EXPECT_EQ(bar.scrollerHeight, 200);
    EXPECT_EQ(bar.top.y, 500 - 14);
    skin.SetScrollBar(0.5f, 0.5f);
    EXPECT_EQ(bar.scrollerHeight, 100);
    EXPECT_EQ(bar.extendable.h, 100 - 4 - 4);
    skin.SetPointer(bar.trackX + 1, skin.ScrollerCentre(), 0, 0, 0);
    EXPECT_TRUE(skin.OverScroller());
    EXPECT_TRUE(skin.OverTrack());

    // A window too low for any track.
    skin.Layout(0, 500, 300, 28);
    // The two arrows of 14 use up the whole 28. The scroller keeps its 16 although no track is
    // left, so track minus scroller can be negative where it is placed.
    EXPECT_EQ(bar.trackH, 0);
    skin.SetScrollBar(0.5f, 0.5f);
    EXPECT_EQ(bar.scrollerHeight, 16);
}

TEST_F(ConsoleSkin, PiecesOutsideTheMapAreTransparent)
{
    CConsoleSkin skin;
    ASSERT_TRUE(LoadText(skin, std::string(MinimalSkin) +
                                   "CLOSE_BUTTON { INACTIVE { 250 90 } ACTIVE { -4 0 } DIMS { 10 10 } }\n"));
    const SConsoleImage& inside = skin.Button(0)->looks[0].texture->Image();
    ASSERT_EQ(inside.width, 10);
    auto alpha = [](const SConsoleImage& im, int x, int y) { return im.pixels[(y * im.width + x) * 4 + 3]; };
    // From (250, 90) the map has 256 - 250 = 6 columns and 96 - 90 = 6 rows left, so indices 0 to
    // 5 are opaque. At x -4 the first four columns fall off the left side.
    EXPECT_EQ(alpha(inside, 5, 5), 255);
    EXPECT_EQ(alpha(inside, 6, 5), 0);
    EXPECT_EQ(alpha(inside, 5, 6), 0);
    const SConsoleImage& left = skin.Button(0)->looks[1].texture->Image();
    EXPECT_EQ(alpha(left, 3, 0), 0);
    EXPECT_EQ(alpha(left, 4, 0), 255);

    // Without a map every piece is transparent (and loading still fails).
    CConsoleSkin nomap;
    EXPECT_FALSE(LoadText(nomap, "SKIN_MAP nothing.tga\nCLOSE_BUTTON { DIMS { 4 4 } }\n"));
    EXPECT_EQ(nomap.Button(0)->looks[0].texture->Image().pixels, std::vector<std::uint8_t>(64, 0));
}

class ConsoleWindow : public CLibFixture
{
protected:
    void SetUp() override
    {
        CLibFixture::SetUp();
        WriteTga("map.tga", 256, 96, [](int, int) { return 0xFF0000FFu; });
        WriteFile("test.skin", DefaultSkinText());
        ASSERT_TRUE(console().LoadSkin("test.skin"));
        console().SetState(StateOpen);
        // The window: x 30, y 30, 740 x 300; its title bar spans window y 10 to 30.
    }
    void Click(int x, int y, int button = 0)
    {
        console().MouseButton(button, 0, x, y);
        console().MouseButton(button, 1, x, y);
    }
};

TEST_F(ConsoleWindow, DoubleClicksOnTheTitleBarMaximise)
{
    mClock.Set(10.0);
    Click(200, 20);
    // 0.199 s is just inside the double-click time of 0.2 s. The maximised window leaves 14 for
    // the scroll bar and 20 for the title bar, which gives 786 x 580 at (0, 20).
    mClock.Set(10.199);
    Click(200, 20);
    EXPECT_TRUE(console().Maximised());
    EXPECT_EQ(console().X(), 0);
    EXPECT_EQ(console().Y(), 20);
    EXPECT_EQ(console().Width(), 800 - 14);
    EXPECT_EQ(console().Height(), 600 - 20);

    mClock.Set(20.0);
    Click(200, 10);
    mClock.Set(20.2); // exactly the double-click time: a single click
    Click(200, 10);
    EXPECT_TRUE(console().Maximised());

    // Inside the window (not the title bar) it switches the display mode.
    mClock.Set(30.0);
    Click(300, 300);
    mClock.Set(30.05);
    Click(300, 300);
    EXPECT_EQ(console().DisplayMode(), DisplayDropDown);
}

TEST_F(ConsoleWindow, ButtonsActOnRelease)
{
    const SSkinButton* close = console().Skin().Button(0);
    console().MouseMove(0, 0); // lays the skin out
    const int cx = close->x + 2, cy = 600 - (close->y - 2);
    console().MouseButton(0, 0, cx, cy);
    EXPECT_EQ(console().GetState(), StateOpen);
    console().MouseButton(0, 1, cx, cy);
    EXPECT_EQ(console().GetState(), StateClosed);

    // A click in the window just before does not make the close a double click.
    console().SetState(StateOpen);
    mClock.Set(50.0);
    Click(300, 200);
    mClock.Set(50.1);
    Click(cx, cy);
    EXPECT_EQ(console().GetState(), StateClosed);
    EXPECT_EQ(console().DisplayMode(), DisplayWindow);
}

TEST_F(ConsoleWindow, ClickOutsideLetsKeysThrough)
{
    // The window ends at 30 + 300 = 330, so y 590 is outside it. The console stays open but gives
    // up the input: Key returns 0 for a key it did not take, and 1 again after a click inside.
    Click(5, 590);
    EXPECT_FALSE(console().InputActive());
    EXPECT_EQ(console().GetState(), StateOpen);
    EXPECT_EQ(console().Key('a', 0, 0), 0);
    Click(300, 200);
    EXPECT_TRUE(console().InputActive());
    EXPECT_EQ(console().Key('a', 0, 0), 1);
}

TEST_F(ConsoleWindow, MovingFollowsThePointerWithinTheScreen)
{
    console().MouseButton(0, 0, 200, 20);
    EXPECT_TRUE(console().Moving());
    console().MouseMove(250, 60);
    EXPECT_EQ(console().X(), 80);
    EXPECT_EQ(console().Y(), 70);
    console().MouseMove(-20, 90); // left of the screen: only the height follows
    EXPECT_EQ(console().X(), 80);
    EXPECT_EQ(console().Y(), 100);
    console().MouseButton(0, 1, -20, 90);
    EXPECT_FALSE(console().Moving());
    EXPECT_EQ(console().MouseMove(10, 10), 0);
}

TEST_F(ConsoleWindow, ResizingByTheCorners)
{
    // Top-left corner: the corner follows even when the size is refused.
    console().MouseButton(0, 0, 32, 32);
    EXPECT_TRUE(console().Resizing());
    // The pointer moves by 700 and 10. Width 740 - 700 = 40 is refused, height 300 - 10 = 290 is
    // taken, and the corner goes to (730, 40) all the same.
    console().MouseMove(32 + 700, 32 + 10);
    EXPECT_EQ(console().Width(), 740); // 40 wide: refused
    EXPECT_EQ(console().Height(), 290);
    EXPECT_EQ(console().X(), 730);
    EXPECT_EQ(console().Y(), 40);
    console().MouseButton(0, 1, 732, 42);

    // Bottom-left corner moves the left edge only while both sizes are taken.
    console().SetSize(740, 300);
    console().MouseMove(0, 0);
    const int left = console().X(), bottom = console().Y() + 300;
    console().MouseButton(0, 0, left + 2, bottom - 2);
    // Ten right and ten down: the left edge goes in, 740 - 10 = 730, and the bottom goes out, 300
    // + 10 = 310. The next move asks for a height of 310 - 298 = 12, which is refused, and X must
    // not follow.
    console().MouseMove(left + 12, bottom + 8);
    EXPECT_EQ(console().X(), left + 10);
    EXPECT_EQ(console().Width(), 730);
    EXPECT_EQ(console().Height(), 310);
    console().MouseMove(left + 12, bottom - 290); // height refused: the edge stays
    EXPECT_EQ(console().X(), left + 10);
    console().MouseButton(0, 1, 0, 0);
}

TEST_F(ConsoleWindow, ScreenResizeShrinksOnlyWhatNoLongerFits)
{
    console().Resize(2000, 1500);
    EXPECT_EQ(console().Width(), 740);
    EXPECT_EQ(console().Height(), 300);
    // 740 wide at x 30 does not fit in 700, so the width shrinks; 14 is the scroll bar and 30 the
    // window's own x.
    console().Resize(700, 0); // 0 keeps the height of the screen
    EXPECT_EQ(console().Width(), 700 - 14 - 8 - 30);
    EXPECT_EQ(console().Height(), 300);
    console().Resize(0, 200);
    EXPECT_EQ(console().Height(), 200 - 8 - 30);
}

TEST_F(ConsoleWindow, ScrollArrowsRepeatEvery50ms)
{
    for (int i = 0; i < 100; ++i)
        LibPrint(gConsole, "line %d", i);
    console().MouseMove(0, 0);
    const SSkinButton& up = console().Skin().ScrollBar()->up;
    const int ux = up.x + 2, uy = 600 - (up.y - 2);
    mClock.Set(5.0);
    console().MouseButton(0, 0, ux, uy);
    // The press scrolls one line at once. A repeat needs more than 50 ms since the last step: 5.05
    // is not enough, 5.051 is, and 5.102 is another 51 ms on. After the release the passing of
    // time scrolls nothing.
    EXPECT_EQ(console().ScrollOffset(), 1);
    mClock.Set(5.05);
    console().RepeatScroll();
    EXPECT_EQ(console().ScrollOffset(), 1);
    mClock.Set(5.051);
    console().RepeatScroll();
    EXPECT_EQ(console().ScrollOffset(), 2);
    mClock.Set(5.102);
    console().RepeatScroll();
    EXPECT_EQ(console().ScrollOffset(), 3);
    console().MouseButton(0, 1, ux, uy);
    mClock.Set(6.0);
    console().RepeatScroll();
    EXPECT_EQ(console().ScrollOffset(), 3);
}

TEST_F(ConsoleWindow, DraggingTheTrackScrollsAndGuardsAnEmptyTrack)
{
    for (int i = 0; i < 100; ++i)
        LibPrint(gConsole, "line %d", i);
    console().MouseMove(0, 0);
    const SSkinScrollBar& bar = *console().Skin().ScrollBar();
    const int tx = bar.trackX + 2;
    console().MouseButton(0, 0, tx, 30 + 20); // near the top: the oldest text
    EXPECT_GT(console().ScrollOffset(), 50);
    console().MouseMove(tx, 30 + 290); // the bottom shows the newest
    EXPECT_EQ(console().ScrollOffset(), 0);
    console().MouseButton(0, 1, tx, 320);

    const int before = console().ScrollOffset();
    // 31 less the two arrows leaves 3 for a scroller of 16, so there is no distance to map the
    // pointer to, and the offset has to stay as it was.
    console().SetSize(740, 31);  // leaves no track for the scroller
    console().ScrollToPointer(100, 100, 1);
    EXPECT_EQ(console().ScrollOffset(), before);
}

TEST_F(ConsoleWindow, MaximiseWithScrollBarOnTheLeft)
{
    std::string text = DefaultSkinText();
    text = std::regex_replace(text, std::regex("POSITION RIGHT"), "POSITION LEFT");
    WriteFile("left.skin", text);
    ASSERT_TRUE(console().LoadSkin("left.skin"));
    console().Maximise();
    // The scroll bar lies left of the window, so x 14 keeps it on the screen. Further down, a
    // rolled-up window offers no corner for resizing and CornerHit is 0.
    EXPECT_EQ(console().X(), 14);
    console().Restore();
    EXPECT_EQ(console().X(), 30);
    console().ToggleRollUp();
    EXPECT_TRUE(console().RolledUp());
    EXPECT_EQ(console().CornerHit(), 0);
}
