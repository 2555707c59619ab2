/*
 * Checks the two text readers under the console: the parser, which cuts data into tokens, and the
 * markup functions, which measure and apply colour and style codes. The parser tests work with and
 * without permission to cross a line end, because statements depend on that difference. In the
 * markup tests MarkupLength finds the extent of a sequence and ApplyMarkup then changes a style
 * with it. Both groups include input that breaks off early, which must end at the end of the data.
 */
#include "ConsoleTestSupport.h"

#include "console/ConsoleMarkup.h"
#include "console/ConsoleParser.h"

using namespace CONSOLE;

namespace
{
std::vector<std::string> AllTokens(const std::string& data)
{
    CConsoleParser p;
    p.OpenText(data);
    std::vector<std::string> out;
    // Passing true lets the parser cross line ends and semicolons, so the loop stops only when the
    // data is used up.
    while (p.NextToken(true))
        out.push_back(p.Token());
    return out;
}
}

TEST(ConsoleParser, SplitsTokensAndSkipsComments)
{
    struct SCase
    {
        // Literals such as "\xAC" "c" are split because 'c' is a hex digit and would otherwise
        // join the escape. A comment sign counts only at the start of a token, so "a#b" stays
        // whole, and a quoted empty string is a token of its own.
        std::string data;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a b\tc\n d", {"a", "b", "c", "d"}},
        {"x;y;;z", {"x", "y", "z"}},
        {"{1 2}", {"{", "1", "2", "}"}},
        {"name \"two words\" \"\" end", {"name", "two words", "", "end"}},
        {"a # comment } {\nb // more\nc", {"a", "b", "c"}},
        {"a /* x\ny */ b", {"a", "b"}},
        {"path/to//file a#b", {"path/to//file", "a#b"}},
        {"\xE9t\xE9 \xAC" "c", {"\xE9t\xE9", "\xAC" "c"}},
        // Unterminated pieces stop at the end of the data.
        {"a \"open quote", {"a", "open quote"}},
        {"a /* never closed", {"a"}},
        {"a # no line end", {"a"}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(AllTokens(c.data), c.tokens) << c.data;
}

TEST(ConsoleParser, StatementEndsAtLineEndOrSemicolonWithoutCrossing)
{
    CConsoleParser p;
    p.OpenText("a b\nc d; e\n# note\nf");
    ASSERT_TRUE(p.NextToken(true));
    EXPECT_EQ(p.Token(), "a");
    ASSERT_TRUE(p.NextToken(false));
    EXPECT_EQ(p.Token(), "b");
    EXPECT_FALSE(p.NextToken(false)); // stays before the line end
    // Asking again gives the same refusal, so a caller cannot slip into the next statement by
    // accident.
    EXPECT_FALSE(p.NextToken(false));
    ASSERT_TRUE(p.NextToken(true));
    EXPECT_EQ(p.Token(), "c");
    EXPECT_EQ(p.LineNumber(), 2);
    ASSERT_TRUE(p.NextToken(false));
    // The semicolon ends the statement although 'e' is on the same line.
    EXPECT_FALSE(p.NextToken(false)); // ';'
    ASSERT_TRUE(p.NextToken(true));
    EXPECT_EQ(p.Token(), "e");
    ASSERT_TRUE(p.NextToken(true));
    EXPECT_EQ(p.Token(), "f");
    EXPECT_EQ(p.LineNumber(), 4);
    EXPECT_FALSE(p.NextToken(true));
}

TEST(ConsoleParser, OpenFailsForMissingFile)
{
    CConsoleParser p;
    EXPECT_FALSE(p.Open("no/such/file.txt"));
}

TEST(ConsoleMarkup, SequenceLengths)
{
    struct SCase
    {
        std::string text;
        // The length counts the whole sequence from its lead character: for the first brace case
        // that is lead, letter, two braces, seven digits and two semicolons, 13 in all. A length
        // of 0 means ordinary text.
        std::size_t at, length;
    } cases[] = {
        {"^1red", 0, 2},
        {"^x", 0, 2},     // any pair is consumed
        {"ab^", 2, 1},    // a lone '^' at the end
        {"\xAC" "c{255;128;0}x", 0, 13},
        {"\xAC" "a{1;2;3;4}", 0, 11},
        {"\xAC" "c{1;2", 0, 6}, // unterminated: to the end
        {"\xAC" "b+", 0, 3},
        {"\xAC" "i-", 0, 3},
        {"\xAC" "b", 0, 0},     // no sign: an ordinary character
        {"\xAC" "q", 0, 0},
        {"plain", 0, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MarkupLength(c.text, c.at), c.length) << c.text;
}

TEST(ConsoleMarkup, ColoursAndStyle)
{
    // Applies the sequence at the start of the text to a fresh style, so whatever the text does
    // not set shows its default.
    auto apply = [](const std::string& text) {
        SMarkupStyle style;
        ApplyMarkup(text, 0, MarkupLength(text, 0), style);
        return style;
    };
    SMarkupStyle orange = apply("\xAC" "c{255;128;0}");
    EXPECT_FLOAT_EQ(orange.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(orange.colour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(orange.colour[2], 0.0f);
    // The 'c' form has no alpha value and leaves the default of 1; the 'a' form sets it with a
    // fourth number.
    EXPECT_FLOAT_EQ(orange.colour[3], 1.0f);

    SMarkupStyle halfWhite = apply("\xAC" "a{255;255;255;128}");
    EXPECT_FLOAT_EQ(halfWhite.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(halfWhite.colour[3], 128.0f / 255.0f);

    SMarkupStyle black = apply("^9");
    EXPECT_FLOAT_EQ(black.colour[0] + black.colour[1] + black.colour[2], 0.0f);
    SMarkupStyle red = apply("^1");
    EXPECT_FLOAT_EQ(red.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(red.colour[1], 0.0f);

    // Malformed braces change nothing.
    for (const char* bad : {"\xAC" "c{1;2}", "\xAC" "c{a;b;c}", "\xAC" "c1;2;3}", "\xAC" "a{1;2;3}"})
    {
        SMarkupStyle s = apply(bad);
        // Green starts at 1. Had the 2 in one of these texts been applied, it would be 2/255.
        EXPECT_FLOAT_EQ(s.colour[1], 1.0f) << bad;
    }
    EXPECT_TRUE(apply("\xAC" "b+").bold);
    EXPECT_TRUE(apply("\xAC" "i+").italic);
}
