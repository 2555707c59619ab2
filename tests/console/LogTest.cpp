/*
 * Checks the console's HTML log at three levels: the text conversion alone, a CConsoleLog writing
 * to a file, and the library printing through gConsoleLog. The page is read back from disk, in
 * some checks while the log is still open, because a written line has to be there at once. Logs
 * built on the same path in one process continue the page, which is why ForgetStarted comes before
 * the first one.
 */
#include "ConsoleTestSupport.h"

using namespace CONSOLE;
using namespace CONSOLETEST;

TEST(ConsoleLog, ConvertsColoursTabsAndEscapesMarkup)
{
    // A colour code closes the running font tag and opens another, so the last one stays open for
    // the row around the cell to close. A tab becomes five spaces whatever its column, after one
    // letter here and after "bold" further down. A caret takes the next character with it, known
    // colour or not, and at the end of the text it is dropped.
    struct SCase
    {
        const char* text;
        const char* cell;
    } cases[] = {
        {"^1Error^0 done", "</font><font color=\"#ff0000\">Error</font><font color=\"#FFFFFF\"> done"},
        {"^7a^9b", "</font><font color=\"#FFFFFF\">a</font><font color=\"#000000\">b"},
        {"a\tb", "a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b"},
        {"<b>title</b>", "<b>title</b>"},
        {"<script>x</script> & <B>", "&lt;script&gt;x&lt;/script&gt; &amp; &lt;B&gt;"},
        {"end^", "end"},
        {"^xy", "y"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CConsoleLog::ConvertText(c.text), c.cell) << c.text;
}

TEST(ConsoleLog, PageIsCompleteAfterEveryLineAndReloadAppends)
{
    CTempDir dir;
    CConsoleLog::ForgetStarted();
    const std::string path = (dir.Path() / "log.html").string();
    {
        CConsoleLog log(path);
        log.WriteLine("first");
        const std::string page = ReadFile(path);
        // rfind from position 0 can match only there, so this tests how the page begins.
        EXPECT_EQ(page.rfind("<html>\n<head>\n", 0), 0u);
        EXPECT_NE(page.find("<font size=\"3\" color=\"#FFFFFF\">first</font></td></tr>\n"), std::string::npos);
        log.Hold();
        log.WriteLine("held");
        log.Release();
        EXPECT_NE(ReadFile(path).find("held"), std::string::npos);
    }
    EXPECT_NE(ReadFile(path).find("</body>\n</html>\n"), std::string::npos);
    {
        CConsoleLog again(path); // a reload in the same process keeps the first run
        again.WriteLine("second");
    }
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find("first"), std::string::npos);
    EXPECT_NE(page.find("second"), std::string::npos);
}

using ConsoleLogLibrary = CLibFixture;

TEST_F(ConsoleLogLibrary, PrintedLinesKeepTagsOnlyWhileLogging)
{
    const std::string path = gConsoleLog->Path();
    LibPrint(gConsole, "<b>bold</b>\tand %s", "50% <i>");
    std::string page = ReadFile(path);
    EXPECT_NE(page.find("<b>bold</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;and 50% &lt;i&gt;"), std::string::npos);
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(), "bold     and 50% <i>");

    variables().SetInt("cons_enablelog", 0);
    LibPrint(gConsole, "not logged");
    EXPECT_EQ(ReadFile(path).find("not logged"), std::string::npos);
}

TEST(ConsoleLog, AFullPageSaysSoOnceAndTakesNoMoreLines)
{
    CTempDir dir;
    CConsoleLog::ForgetStarted();
    const std::string path = (dir.Path() / "log.html").string();
    constexpr long Limit = 8192;
    const std::string line(100, 'x');
    {
        CConsoleLog log(path, Limit);
        // 200 rows of at least 100 characters make 20,000, well past the limit of 8192, so the
        // page is full before the loop ends.
        for (int i = 0; i < 200; ++i)
            log.WriteLine(line);
        log.WriteLine("after the bound");
    }
    {
        CConsoleLog again(path, Limit); // a reload appends to the full page
        again.WriteLine("after the reload");
    }
    const std::string page = ReadFile(path);
    EXPECT_LE(static_cast<long>(page.size()), Limit + 1024) << "beyond the bound: the rows saying so, the second head and the tails";
    EXPECT_NE(page.find(line), std::string::npos);
    EXPECT_EQ(page.find("after the"), std::string::npos);
    const std::string full = "The log file is full; later lines are not written to it.";
    const std::size_t first = page.find(full);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(page.find(full, first + 1), std::string::npos) << "the reload says it once more";
    EXPECT_NE(page.rfind("</body>\n</html>\n"), std::string::npos);
}
