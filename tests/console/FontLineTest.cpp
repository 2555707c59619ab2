/*
 * Checks how fonts read their glyph tables and how lines measure, wrap and edit text. Fonts are
 * loaded from files written into a temporary directory or built by MakeFont with one fixed width,
 * so a pixel width converts directly into a number of characters. The lines hold a plain pointer
 * to their font, and the wrapping tests change the font behind it to see that stored results are
 * not reused wrongly. Colour codes and characters above 127 take part throughout because they
 * occupy text positions but no width.
 */
#include "ConsoleTestSupport.h"

#include "console/ConsoleLine.h"

using namespace CONSOLE;
using namespace CONSOLETEST;

TEST(ConsoleFont, ReadsGlyphTablesWhateverTheLayout)
{
    CTempDir dir;
    WriteTga("glyphs.tga", 64, 32, [](int, int) { return 0xFFFFFFFFu; });
    // An entry starts with the character code and ends with the width. The 7.5 is read as 7, and
    // code 300 has no place in the table.
    WriteFile("compact.font", "glyphs.tga\n16\n{ 65 0 0 9 }\n{ 66 9 0 7.5 }\n{ 300 0 0 5 }\n{ 200 1 1 6 }\n");
    // The same entries for 65 and 66, now spread over lines and mixed with three comment styles,
    // must load alike.
    WriteFile("spread.font", "# a font\nglyphs.tga 16 /* height */\n{\n 65\n 0 0\n 9\n}\n// next\n{ 66 9 0 7.5 }\n");
    CConsoleFont compact, spread;
    ASSERT_TRUE(compact.LoadFile("compact.font"));
    ASSERT_TRUE(spread.LoadFile("spread.font"));
    for (CConsoleFont* f : {&compact, &spread})
    {
        EXPECT_EQ(f->GetHeight(), 16);
        EXPECT_EQ(f->GetCharWidth('A'), 9.0f);
        EXPECT_EQ(f->GetCharWidth('B'), 7.0f);
        EXPECT_EQ(f->GetCharWidth('C'), 0.0f);
    }
    // Codes 128-255 are drawn but measure 0; codes beyond 255 are ignored.
    EXPECT_EQ(compact.GlyphWidth(200), 6);
    // The cast gives a negative value where char is signed, so the lookup has to cope with that as
    // well.
    EXPECT_EQ(compact.GetCharWidth(static_cast<char>(200)), 0.0f);
}

TEST(ConsoleFont, RejectsMissingImageAndBadHeight)
{
    CTempDir dir;
    WriteTga("glyphs.tga", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    // The bodies have a zero height, a negative one, none at all, and an image that does not
    // exist.
    for (const char* body : {"glyphs.tga\n0\n{ 65 0 0 9 }\n", "glyphs.tga\n-3\n", "glyphs.tga\n", "missing.tga\n12\n"})
    {
        WriteFile("bad.font", body);
        CConsoleFont font;
        EXPECT_FALSE(font.LoadFile("bad.font")) << body;
        // Even after a failed load the height stays positive.
        EXPECT_GT(font.GetHeight(), 0);
    }
}

namespace
{
std::vector<std::string> Pieces(CConsoleLine& line, int width)
{
    std::vector<std::string> out;
    // Wrap comes first, as it makes the pieces that GetPiece returns and gives their number.
    const int n = line.Wrap(width);
    for (int i = 0; i < n; ++i)
        out.push_back(line.GetPiece(i));
    return out;
}
}

TEST(ConsoleLine, WrapsAfterTheLastBreakCharacter)
{
    // With 10-pixel glyphs a width of 60 holds six characters. From "path/to/file" the first six
    // are "path/t", and the cut goes back to just after the slash, giving "path/".
    auto font = MakeFont(10, 10);
    CConsoleLine line(font.get());
    struct SCase
    {
        std::string text;
        int width;
        std::vector<std::string> pieces;
    } cases[] = {
        {"hello world again", 60, {"hello ", "world ", "again"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}}, // no break: cut at the width
        {"path/to/file", 60, {"path/", "to/", "file"}},
        {"short", 200, {"short"}},
        {"", 50, {""}},
        {"x\xA6yyyyy", 40, {"x\xA6", "yyyy", "y"}}, // Latin-1 separator as a break
        // Colour codes take no width and carry over to continuation pieces.
        {"^1red text here", 50, {"^1red ", "^1text ", "^1here"}},
    };
    for (const SCase& c : cases)
    {
        line.SetRawText(c.text);
        EXPECT_EQ(Pieces(line, c.width), c.pieces) << c.text;
    }
}

TEST(ConsoleLine, TrailingCaretAndZeroWidthDoNotStall)
{
    auto font = MakeFont(10, 10);
    CConsoleLine line(font.get());
    line.SetRawText("abc^");
    EXPECT_EQ(line.Wrap(100), 1);
    line.SetRawText("abcdef");
    // Even at width 0 a piece takes one character; otherwise the wrap would never advance.
    EXPECT_EQ(line.Wrap(0), 6);
    line.SetRawText("\xAC" "c{1;2;3");
    EXPECT_GE(line.Wrap(10), 1);
}

TEST(ConsoleLine, ContinuationPiecesStayWithinTheLineLimit)
{
    auto font = MakeFont(1, 10);
    CConsoleLine line(font.get());
    std::string text;
    // 200 codes make 400 characters without width. With 700 letters that is 1100, cut to 1024. A
    // continuation piece repeats the codes and adds up to 300 letters, which makes 700 characters.
    for (int i = 0; i < 200; ++i)
        text += "^1";
    text += std::string(700, 'x');
    line.SetRawText(text);
    ASSERT_EQ(line.Length(), 1024);
    const int n = line.Wrap(300);
    ASSERT_GT(n, 1);
    for (int i = 0; i < n; ++i)
        EXPECT_LE(line.GetPiece(i).size(), 1024u);
    EXPECT_EQ(line.GetPiece(1).substr(0, 400), text.substr(0, 400));
}

TEST(ConsoleLine, WrapIsCachedUntilTextWidthOrFontChange)
{
    auto font = MakeFont(10, 10);
    CConsoleLine line(font.get());
    line.SetRawText("one two three four");
    EXPECT_EQ(line.Wrap(50), 4);
    // Asking again with nothing changed must give the same count.
    EXPECT_EQ(line.Wrap(50), 4);
    EXPECT_EQ(line.Wrap(1000), 1);
    // Each of the three 'o' now takes 500 pixels, 1500 in all, so one piece of 1000 is no longer
    // enough although the line itself was not touched.
    font->SetGlyph('o', 500); // the table changed under the line
    EXPECT_GT(line.Wrap(1000), 1);
    // Glyphs of 1 pixel make the text 18 pixels wide, so it fits into 50.
    auto wide = MakeFont(1, 10);
    line.SetFont(wide.get());
    EXPECT_EQ(line.Wrap(50), 1);
    line.SetRawText(std::string(60, 'a'));
    EXPECT_EQ(line.Wrap(50), 2);
}

TEST(ConsoleLine, Measuring)
{
    auto font = MakeFont(10, 10);
    CConsoleLine line(font.get());
    line.SetRawText("ab^1cd");
    // The first argument is a number of characters, with -1 for the rest of the text, and the
    // second is the start.
    EXPECT_EQ(line.TextWidth(-1, 0), 40); // markup measures nothing
    EXPECT_EQ(line.TextWidth(2, 0), 20);
    EXPECT_EQ(line.TextWidth(1, 10), 0);  // start beyond the text
    // Three characters from index 5 run past the length of 6; the result is 0, not the width of
    // the part that exists.
    EXPECT_EQ(line.TextWidth(3, 5), 0);   // past the end
    EXPECT_EQ(line.TextWidth(1, -1), 0);
    EXPECT_EQ(line.IndexAtWidth(15, 0), 2); // shortest prefix wider than 15
    EXPECT_EQ(line.IndexAtWidth(1000, 0), 6);
    EXPECT_EQ(line.StepByWidth(0, 3), 3);
    // 'a' and 'b' make 20, the code adds nothing, and 'c' passes 25, so the step ends behind 'c'
    // at index 5.
    EXPECT_EQ(line.StepByWidth(25, 0), 5); // passes the colour code, which has no width
    EXPECT_EQ(line.StepByWidth(-1000, 5), 0); // backwards never passes index 0
    EXPECT_EQ(line.StepByWidth(10, 7), 0);    // start outside the text
    EXPECT_EQ(line.StepByWidth(10, -2), 0);
    // MakeFont gives code 0xE9 a width too, yet only the 'x' is measured.
    line.SetRawText("\xE9\xE9x");
    EXPECT_EQ(line.TextWidth(-1, 0), 10);
}

TEST(ConsoleLine, EditsRespectTheLimit)
{
    CConsoleLine line;
    line.SetRawText(std::string(2000, 'a'));
    EXPECT_EQ(line.Length(), 1024);
    // A full line refuses an insertion. Erasing the last character, index 1023, makes room for
    // exactly one.
    EXPECT_FALSE(line.InsertAt(0, 'b'));
    EXPECT_TRUE(line.EraseAt(1023));
    EXPECT_TRUE(line.InsertAt(0, 'b'));
    EXPECT_FALSE(line.EraseAt(1024));
    line.SetText("%d%%", 5);
    EXPECT_EQ(line.Text(), "5%");
}
