/*
 * Drives the console's variable store through C-style calls, direct calls, typed lines and config
 * files, then compares the stored values, flags and printed text. A shared fixture supplies the
 * store, the command side and the console, and Forget comes before the step whose output Printed
 * is asked for. Variables declared in a test are registered by address, so the test takes them out
 * again before they go out of scope. The config tests save or write a file first and then run it,
 * so a value passes through both the writer and the parser.
 */
#include "ConsoleTestSupport.h"

#include <algorithm>

using namespace CONSOLE;
using namespace CONSOLETEST;

using ConsoleVariables = CLibFixture;

TEST_F(ConsoleVariables, ValuesAreKeptThreeWays)
{
    LibAddVariable("v", 7, 0);
    EXPECT_STREQ(variables().GetString("v"), "7");
    EXPECT_EQ(variables().Find("v")->defaultValue, "7");

    // A whole float is stored as text without decimals, so 2.0f reads "2" while 2.5f reads
    // "2.500000". The integer form drops the fraction: 2.5 gives 2.
    variables().SetFloat("v", 2.0f);
    EXPECT_STREQ(variables().GetString("v"), "2");
    variables().SetFloat("v", 2.5f);
    EXPECT_STREQ(variables().GetString("v"), "2.500000");
    EXPECT_EQ(variables().GetInt("v"), 2);

    // Text that holds no number reads as zero in both numeric forms; the earlier 2 must not
    // linger.
    variables().SetString("v", "hello");
    EXPECT_EQ(variables().GetInt("v"), 0);
    EXPECT_EQ(variables().GetFloat("v"), 0.0f);

    // Conversions hold the value within range instead of overflowing.
    variables().SetString("v", "99999999999999999999");
    EXPECT_EQ(variables().GetInt("v"), INT_MAX);
    // The expected result is the lowest finite float: an infinite value would fail this
    // comparison.
    variables().SetString("v", "-1e999");
    EXPECT_EQ(variables().GetFloat("v"), -FLT_MAX);
    // NaN compares unequal to everything, so equality with 0.0f proves that it was replaced.
    variables().SetString("v", "nan");
    EXPECT_EQ(variables().GetFloat("v"), 0.0f);
    // 1e20 is an ordinary float but far above the int range, so the integer form has to be limited
    // separately.
    variables().SetFloat("v", 1e20f);
    EXPECT_EQ(variables().GetInt("v"), INT_MAX);

    // Absent names: empty results, failed writes.
    EXPECT_STREQ(variables().GetString("absent"), "");
    EXPECT_FALSE(variables().SetInt("absent", 1));
    // LibAddVariable on an existing name only sets the value.
    LibAddVariable("v", 3, VAR_PERSISTENT);
    EXPECT_EQ(variables().GetInt("v"), 3);
    // The flags still come from the first call, which passed 0: the store marked the variable
    // VAR_RUNTIME then, and the later VAR_PERSISTENT has no effect.
    EXPECT_EQ(variables().Find("v")->flags, VAR_RUNTIME);
}

TEST_F(ConsoleVariables, StaticVariableTakesOverRunTimeOne)
{
    LibAddVariable("shared", 5, VAR_PERSISTENT);
    SConsoleVariable fixed("shared", 1, 0);
    // The run-time variable gives its value and flags to the caller's object, which then stands in
    // the store under that name. So fixed starts as 1 with no flags and ends as 5 with
    // VAR_PERSISTENT.
    variables().AddVariable(&fixed);
    EXPECT_EQ(variables().Find("shared"), &fixed);
    EXPECT_EQ(fixed.intValue, 5);
    EXPECT_EQ(fixed.flags, VAR_PERSISTENT);

    // A second registration of the same name leaves the first in place.
    SConsoleVariable other("shared", 9, 0);
    variables().AddVariable(&other);
    EXPECT_EQ(variables().Find("shared"), &fixed);

    SConsoleVariable guarded("guarded", 1, VAR_PROTECTED);
    LibAddVariable("guarded", 8, 0);
    variables().AddVariable(&guarded);
    EXPECT_EQ(variables().Find("guarded"), &guarded);
    EXPECT_EQ(guarded.intValue, 1); // protected keeps its own value

    SConsoleVariable unknown("never-added", 1, 0);
    const int before = variables().Count();
    variables().Remove(&unknown);
    EXPECT_EQ(variables().Count(), before);
    // The store refers to these local objects by address, so they must leave it before the
    // function returns. The object named other was not taken in and needs no removal.
    variables().Remove(&fixed);
    variables().Remove(&guarded);
}

TEST_F(ConsoleVariables, ConsoleShowsSetsAndRefuses)
{
    LibAddVariable("speed", 4, 0);
    Forget();
    Type("speed");
    EXPECT_TRUE(Contains(Printed(), "\"speed\" : \"4\" [default: \"4\"]"));
    // The first word after the name is the value; the 20 is ignored.
    Type("speed 10 20");
    EXPECT_EQ(variables().GetInt("speed"), 10);

    SConsoleVariable locked("locked", 1, VAR_PROTECTED | VAR_RESTART);
    variables().AddVariable(&locked);
    Forget();
    Type("locked 5");
    EXPECT_TRUE(Contains(Printed(), "^4You are not allowed to modify \"locked\"."));
    EXPECT_EQ(locked.intValue, 1);
    // Overwriting the flags of the registered object drops VAR_PROTECTED, so the line refused
    // above now goes through and brings up the notices for the two new flags.
    locked.flags = VAR_RESTART | VAR_DEBUG;
    Type("locked 5");
    const auto lines = Printed();
    EXPECT_TRUE(Contains(lines, "locked will be changed upon restarting."));
    EXPECT_TRUE(Contains(lines, "^1!! DEBUG MODE !! ^0Do enable this variable for debug only."));
    variables().Remove(&locked);
}

TEST_F(ConsoleVariables, ConfigFileRoundTrip)
{
    LibAddVariable("game_autopause", 1, VAR_PERSISTENT);
    ASSERT_TRUE(variables().SavePersistent("data/console/config.ini", "w"));
    EXPECT_EQ(ReadFile("data/console/config.ini"),
              "// persistent variables\ngame_autopause 1\ncons_enablelog 1\ncons_consoleKey 96\n");
    EXPECT_FALSE(fs::exists("data/console/config.ini.tmp"));

    // Apart from the plain one, these values are empty or hold characters that could be taken for
    // separators, comments or blocks, so the writer has to protect them.
    const char* values[] = {"two words", "", "a#b", "#start", "x//y", "p/*q", "semi;colon", "{brace}", "tab\there",
                            "plain"};
    int n = 0;
    for (const char* v : values)
    {
        const std::string name = "p" + std::to_string(n++);
        LibAddVariable(name.c_str(), 0, VAR_PERSISTENT);
        variables().SetString(name.c_str(), v);
    }
    // A quote mark inside a value does not survive saving: say "hi" comes back as say hi. The save
    // still succeeds, with a message.
    LibAddVariable("quoted", 0, VAR_PERSISTENT);
    variables().SetString("quoted", "say \"hi\"");
    Forget();
    ASSERT_TRUE(variables().SavePersistent("data/console/config.ini", "w"));
    EXPECT_FALSE(Printed().empty()); // the dropped quote is reported

    // Overwriting the values first makes sure that a match below comes from the file and not from
    // memory.
    for (int i = 0; i < n; ++i)
        variables().SetString(("p" + std::to_string(i)).c_str(), "changed");
    variables().SetString("quoted", "changed");
    ASSERT_TRUE(variables().ExecConfig("data/console/config.ini"));
    for (int i = 0; i < n; ++i)
        EXPECT_STREQ(variables().GetString(("p" + std::to_string(i)).c_str()), values[i]) << values[i];
    EXPECT_STREQ(variables().GetString("quoted"), "say hi");
}

TEST_F(ConsoleVariables, ConfigCannotCreateVariablesAndLaterLinesWin)
{
    // The commented key 1 is skipped and the extra words after 178 are dropped. For cons_enablelog
    // the order is 0, then 1 after the semicolon, then the quoted 0, which stays.
    WriteFile("cfg.ini", "// comment cons_consoleKey 1\nnosuch 5\ncons_consoleKey 178 extra words\n"
                         "cons_enablelog 0; cons_enablelog 1\ncons_enablelog \"0\"\n");
    ASSERT_TRUE(variables().ExecConfig("cfg.ini"));
    EXPECT_FALSE(variables().Exists("nosuch"));
    EXPECT_EQ(variables().GetInt("cons_consoleKey"), 178);
    EXPECT_EQ(variables().GetInt("cons_enablelog"), 0);
    EXPECT_TRUE(commands().GetEcho());
    EXPECT_FALSE(variables().ExecConfig("missing.ini"));

    // Byte 178 is now the console key.
    console().SetState(StateClosed);
    EXPECT_EQ(console().Key(178, 0, 0), 1);
    EXPECT_EQ(console().GetState(), StateOpen);
}

// A console key that is no visible character made the console impossible to
// open, and was written back at exit.
TEST_F(ConsoleVariables, AConsoleKeyThatIsNoCharacterIsRefused)
{
    // The values cover overflow, NaN, a negative, zero, control characters, the space, a number
    // past one byte, a fraction, a word and an empty text.
    const char* refused[] = {"99999999999999", "nan", "-1", "0", "13", "27", "32", "127", "256", "96.5", "abc", ""};
    for (const char* value : refused)
    {
        Forget();
        WriteFile("cfg.ini", std::string("cons_consoleKey \"") + value + "\"\n");
        ASSERT_TRUE(variables().ExecConfig("cfg.ini"));
        // An empty value is tried through the file alone, because typing the bare name would just
        // show the variable. That is why one refusal is expected for it below and two for the
        // others.
        if (*value)
            Type(std::string("cons_consoleKey ") + value);
        EXPECT_STREQ(variables().GetString("cons_consoleKey"), "96") << value;
        const auto lines = Printed();
        const std::string refusal = std::string("^1\"") + value + "\" is not a valid value of cons_consoleKey; it stays 96.";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), refusal), *value ? 2 : 1) << value;
    }
    console().SetState(StateClosed);
    EXPECT_EQ(console().Key(96, 0, 0), 1);
    EXPECT_EQ(console().GetState(), StateOpen);
    ASSERT_TRUE(variables().SavePersistent("data/console/config.ini", "w"));
    EXPECT_TRUE(ReadFile("data/console/config.ini").find("cons_consoleKey 96\n") != std::string::npos);

    // After the refusals a visible character is still accepted.
    Type("cons_consoleKey 35");
    EXPECT_EQ(variables().GetInt("cons_consoleKey"), 35);
}

TEST_F(ConsoleVariables, FailedSaveKeepsTheOldFile)
{
    WriteFile("data/console/config.ini", "old\n");
    fs::create_directory("data/console/config.ini.tmp"); // the temporary file cannot be made
    Forget();
    EXPECT_FALSE(variables().SavePersistent("data/console/config.ini", "w"));
    // The old text survives because the save gives up before it touches the real file.
    EXPECT_EQ(ReadFile("data/console/config.ini"), "old\n");
    EXPECT_TRUE(Contains(Printed(), "^1ERROR: Unable to open config file for appending"));
}
