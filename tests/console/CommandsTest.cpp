/*
 * Checks the console's command manager by running typed lines through it and comparing what gets
 * called and what gets printed. The test commands share one handler, which stores its words in
 * gCalls and prints a "ran" line, so a call and its visible output can be checked separately. The
 * fixture registers these commands and empties gCalls before a test; within a test, gCalls keeps
 * growing until the test clears it. Most tests switch echo off first, so that the printed lines
 * are the commands' own output and can be compared as a complete list.
 */
#include "ConsoleTestSupport.h"

using namespace CONSOLE;
using namespace CONSOLETEST;

namespace
{
// One entry per handler call, in call order, with the command name as the first word. It lives at
// file scope because a command handler is a plain function that receives only its words, and so it
// outlasts a single test.
std::vector<std::vector<std::string>> gCalls;
// Copies the words into strings, so the record stays valid whatever the caller does with its array
// after the call. The name is printed as it arrived: typing ONE gives "ran ONE".
void Record(int count, char** words)
{
    std::vector<std::string> call;
    for (int i = 0; i < count; ++i)
        call.emplace_back(words[i]);
    gCalls.push_back(call);
    LibPrint(gConsole, "ran %s", words[0]);
}
}

class ConsoleCommands : public CLibFixture
{
protected:
    void SetUp() override
    {
        CLibFixture::SetUp();
        gCalls.clear();
        LibAddCommand("one", Record, "first test command");
        LibAddCommand("two", Record, nullptr);
        // Drops anything printed during registration. RegistrationConflicts compares Printed()
        // with an exact list without going through Run, so leftovers would fail it.
        Forget();
    }
    // Forgets earlier output first, so the result belongs to this line alone. The success flag of
    // ExecuteLine is lost here; tests that need it, or that need older output kept, call
    // ExecuteLine directly.
    std::vector<std::string> Run(const std::string& line)
    {
        Forget();
        commands().ExecuteLine(line);
        return Printed();
    }
};

TEST_F(ConsoleCommands, SplitsStatementsPiecesAndWords)
{
    // The echo repeats each statement behind a "]" with its spacing intact, while the handler gets
    // words split on runs of blanks: "one a  b" arrives as one, a, b.
    EXPECT_EQ(Run("one a  b;two c"), (std::vector<std::string>{"]one a  b", "ran one", "]two c", "ran two"}));
    EXPECT_EQ(gCalls, (std::vector<std::vector<std::string>>{{"one", "a", "b"}, {"two", "c"}}));

    gCalls.clear();
    // An empty first statement fails the whole line, so the "one" after the semicolon must not run
    // either.
    EXPECT_FALSE(commands().ExecuteLine(";one"));
    EXPECT_FALSE(commands().ExecuteLine("   "));
    EXPECT_TRUE(gCalls.empty());

    // An empty pipe piece ends the line; the next command does not run.
    commands().ExecuteLine("one||two");
    EXPECT_EQ(gCalls.size(), 1u);

    // In a pipe the first command's output is collected, not shown.
    gCalls.clear();
    const auto shown = Run("one|two");
    EXPECT_EQ(gCalls.size(), 2u);
    EXPECT_FALSE(Contains(shown, "ran one"));
    EXPECT_TRUE(Contains(shown, "ran two"));
    // Quotes are ordinary characters.
    gCalls.clear();
    commands().ExecuteLine("one \"a b\"");
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"one", "\"a", "b\""}));
}

TEST_F(ConsoleCommands, EchoAndAtSign)
{
    EXPECT_TRUE(Contains(Run("@one"), "ran one"));
    // The at sign silences only the echo; the command's own output still appears, as the check
    // above shows.
    EXPECT_FALSE(Contains(Run("@one"), "]@one"));
    Run("echo off");
    EXPECT_EQ(Run("one"), (std::vector<std::string>{"ran one"}));
    EXPECT_TRUE(Contains(Run("echo"), "echo : off"));
    EXPECT_TRUE(Contains(Run("echo maybe"), "^5Argument not valid"));
    Run("echo ON");
    EXPECT_TRUE(commands().GetEcho());
}

TEST_F(ConsoleCommands, HelpAndDescriptions)
{
    Run("echo off");
    EXPECT_EQ(Run("help help"), (std::vector<std::string>{"^5help^0 : displays help about a command"}));
    EXPECT_EQ(Run("help"), (std::vector<std::string>{"usage: help <string>"}));
    EXPECT_EQ(Run("help nothing"), (std::vector<std::string>{"^5WARNING: nothing -> Command not found"}));
    EXPECT_EQ(Run("one /?"), (std::vector<std::string>{"one: first test command"}));
    // Neither the help command nor the /? argument may reach a handler. This has to be checked
    // before the next line, which does call one.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Run("ONE"), (std::vector<std::string>{"ran ONE"})); // names ignore case
    EXPECT_EQ(Run("nope x"), (std::vector<std::string>{"\"nope x\" : ^5Command not found"}));
    // The percent sign must come through unchanged. If the text were used as a printf format, "%
    // d" would be read as a conversion.
    EXPECT_EQ(Run("rem 50% done"), (std::vector<std::string>{"50% done"}));
    commands().SetDescription("two", "second");
    EXPECT_EQ(Run("help two"), (std::vector<std::string>{"^5two^0 : second"}));
}

// Commands, variables and aliases share one set of names: whichever holds a name first keeps it,
// and the refusal says which kind it is.
TEST_F(ConsoleCommands, RegistrationConflicts)
{
    LibAddVariable("speed", 1, 0);
    LibAddAlias("shortcut", "one");
    EXPECT_FALSE(LibAddCommand("one", Record, nullptr));
    EXPECT_FALSE(LibAddCommand("speed", Record, nullptr));
    EXPECT_FALSE(LibAddCommand("shortcut", Record, nullptr));
    EXPECT_EQ(Printed(), (std::vector<std::string>{"AddCommand: one already defined.",
                                                   "AddCommand: speed already defined as variable.",
                                                   "AddCommand: shortcut already defined as alias."}));
    // The table keeps its own copy of the name.
    {
        // The name is overwritten with text of the same length and then goes out of scope. A table
        // that had kept only the pointer would no longer find "temporary".
        std::string name = "temporary";
        LibAddCommand(name.c_str(), Record, nullptr);
        name = "xxxxxxxxx";
    }
    EXPECT_NE(commands().FindCommand("temporary"), nullptr);
    commands().RemoveCommand("temporary");
    EXPECT_EQ(commands().FindCommand("temporary"), nullptr);
}

TEST_F(ConsoleCommands, AliasesExpandWithTheirWords)
{
    Run("echo off");
    EXPECT_TRUE(LibAddAlias("e", "echo"));
    Run("e on");
    EXPECT_TRUE(commands().GetEcho());
    // This history entry holds the expanded line, not the typed "e on", and has a blank after its
    // last word.
    EXPECT_EQ(commands().GetHistory(1), std::string("echo on "));
    Run("echo off");

    // The comparison of an alias with its value ignores case, so "SELF" counts as the alias
    // itself.
    EXPECT_FALSE(LibAddAlias("self", "SELF"));
    EXPECT_FALSE(LibAddAlias("clear", "one"));
    EXPECT_FALSE(LibAddAlias("cons_enablelog", "one"));
    EXPECT_FALSE(LibAddAlias(std::string(32, 'a').c_str(), "one")); // refused, not cut
    // Looks for the first 31 characters of the refused name: a shortened alias must not have been
    // stored. The next line shows that 31 characters is still an accepted length.
    EXPECT_EQ(gConsoleAliases->Find(std::string(31, 'a').c_str()), nullptr);
    EXPECT_TRUE(LibAddAlias(std::string(31, 'a').c_str(), "one"));
    const auto refusals = Printed();
    EXPECT_TRUE(Contains(refusals, "definition not valid: alias has same name as its value - recursion fault"));
    EXPECT_TRUE(Contains(refusals, "already defined as command"));
    EXPECT_TRUE(Contains(refusals, "already defined as variable"));

    EXPECT_EQ(Run("alias greet one hello world"), (std::vector<std::string>{}));
    EXPECT_EQ(Run("alias greet"), (std::vector<std::string>{"\"greet\" is \"one hello world\""}));
    gCalls.clear();
    Run("greet more");
    // Words typed after the alias are appended to its value: "greet more" becomes "one hello world
    // more".
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"one", "hello", "world", "more"}));
    Run("unalias greet");
    EXPECT_EQ(Run("alias greet"), (std::vector<std::string>{"^5WARNING: Alias \"greet\" not defined."}));
}

TEST_F(ConsoleCommands, RecursiveAliasesStopWithAWarning)
{
    Run("echo off");
    // Values for the aliases a and b. Each case starts from "a"; b is defined every time, though
    // only the first case reaches it.
    struct SCase
    {
        const char* a;
        const char* b;
    } cases[] = {
        {"b", "a"},         // through another alias
        {"one;a", "one"},   // ';' inside the alias used to reset the guard
        {"one|a", "one"},   // so did '|'
        {"a;a", "one"},     // doubling: bounded by the expansion budget
    };
    for (const SCase& c : cases)
    {
        // Both names are freed first so that the next case can define them again; on the first
        // pass there is nothing to remove.
        gConsoleAliases->RemoveAlias("a");
        gConsoleAliases->RemoveAlias("b");
        ASSERT_TRUE(gConsoleAliases->AddAlias("a", c.a));
        ASSERT_TRUE(gConsoleAliases->AddAlias("b", c.b));
        const auto lines = Run("a");
        int warnings = 0;
        for (const std::string& l : lines)
            warnings += l == "^5WARNING: potential infinite recursive loop detected !";
        // Only a lower bound is checked, because a line that branches may raise the warning more
        // than once.
        EXPECT_GE(warnings, 1) << c.a;
    }
    // A line after the runaway starts with fresh guards.
    gConsoleAliases->RemoveAlias("a");
    gConsoleAliases->AddAlias("a", "one");
    gCalls.clear();
    Run("a");
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ConsoleCommands, NestedAliasDepthIsSixteen)
{
    Run("echo off");
    // Builds n0 -> n1 -> ... -> n20 -> one, which needs 21 expansions. The chain stops after 16,
    // so "one" is never reached and gCalls stays empty.
    for (int i = 0; i < 20; ++i)
        gConsoleAliases->AddAlias(("n" + std::to_string(i)).c_str(), "n" + std::to_string(i + 1));
    gConsoleAliases->AddAlias("n20", "one");
    const auto lines = Run("n0");
    int redirections = 0;
    for (const std::string& l : lines)
        redirections += l == "alias redirection...";
    EXPECT_EQ(redirections, 16);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ConsoleCommands, ScriptsRecordSaveAndLoad)
{
    Run("echo off");
    EXPECT_TRUE(Contains(Run("savescript early.txt"),
                         "^5WARNING: No script was started (use newscript first); nothing was written."));
    EXPECT_FALSE(fs::exists("early.txt"));

    // Recording starts here, so the earlier "echo off" is not in the script. Of the lines below,
    // leading blanks and the at sign are stripped, and the pipe's two pieces become separate
    // lines. The unknown command, the echo with a bad argument and savescript itself leave nothing
    // behind.
    Run("newscript");
    Run("one a");
    Run("  @two b|one c");
    Run("nosuch");
    Run("echo bad");
    Run("savescript out.txt");
    EXPECT_EQ(ReadFile("out.txt"), "one a\ntwo b\none c\n");
    // Recording goes on after saving; loadscript lines are not recorded themselves.
    WriteFile("in.txt", "one x\r\ntwo y");
    gCalls.clear();
    Run("loadscript in.txt");
    // The word is "x" without a carriage return, so CRLF line ends are removed, and the last line
    // runs although no newline ends it.
    EXPECT_EQ(gCalls, (std::vector<std::vector<std::string>>{{"one", "x"}, {"two", "y"}}));
    Run("savescript out.txt");
    // Saving again writes the whole recording since newscript, now including the commands the
    // loaded script ran.
    EXPECT_EQ(ReadFile("out.txt"), "one a\ntwo b\none c\none x\ntwo y\n");

    EXPECT_TRUE(Contains(Run("loadscript missing.txt"), "^1Unable to open file missing.txt"));
    // A folder opens like a file but cannot be read.
    EXPECT_TRUE(Contains(Run("loadscript data"), "^1Unable to open file data"));
    EXPECT_TRUE(Contains(Run("ls"), "\"ls\" : ^5Command not found"));
}

TEST_F(ConsoleCommands, ScriptLinesAreCheckedAndScriptsCannotLoop)
{
    Run("echo off");
    // The line is 4 + 1100 + 4 = 1108 characters. Cutting it at 1024 leaves 1024 - 4 = 1020 x's
    // after "one " and removes ";two" altogether.
    WriteFile("long.txt", "one " + std::string(1100, 'x') + ";two\n");
    gCalls.clear();
    const auto lines = Run("loadscript long.txt");
    ASSERT_EQ(gCalls.size(), 1u); // cut, not split into a second command
    EXPECT_EQ(gCalls[0][1].size(), 1020u);
    EXPECT_TRUE(Contains(lines, "^5WARNING: long.txt line 1 is longer than 1024 characters and was cut."));

    WriteFile("self.txt", "one\nloadscript self.txt\n");
    gCalls.clear();
    EXPECT_TRUE(Contains(Run("loadscript self.txt"), "^1Script self.txt is already running."));
    // The script's first line ran once; the nested load was refused before it could run it again.
    EXPECT_EQ(gCalls.size(), 1u);

    // Each script loads the next. chain0 to chain7 make eight running scripts, so chain8 is the
    // first one refused, and the missing chain12.txt is never asked for.
    for (int i = 0; i < 12; ++i)
        WriteFile("chain" + std::to_string(i) + ".txt", "loadscript chain" + std::to_string(i + 1) + ".txt\n");
    EXPECT_TRUE(Contains(Run("loadscript chain0.txt"), "^1Unable to run chain8.txt: scripts are nested too deeply."));
}

TEST_F(ConsoleCommands, EachScriptLineHasItsOwnExpansionBudget)
{
    Run("echo off");
    gConsoleAliases->AddAlias("a", "one");
    std::string script;
    // One typed loadscript causes 300 expansions, one per script line. A budget shared by the
    // whole script would have to cover them all.
    for (int i = 0; i < 300; ++i)
        script += "a\n";
    WriteFile("aliases.txt", script);
    gCalls.clear();
    const auto lines = Run("loadscript aliases.txt");
    EXPECT_EQ(gCalls.size(), 300u);
    EXPECT_FALSE(Contains(lines, "^5WARNING: potential infinite recursive loop detected !"));

    // A runaway line in a script is still stopped, and the next line runs.
    gConsoleAliases->AddAlias("loop", "loop;loop");
    WriteFile("runaway.txt", "loop\na\n");
    gCalls.clear();
    EXPECT_TRUE(Contains(Run("loadscript runaway.txt"), "^5WARNING: potential infinite recursive loop detected !"));
    // The single call comes from the second line; "loop" only ever expands into itself and reaches
    // no command.
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ConsoleCommands, ScriptsRunningScriptsStopAtTheLinesCommandBudget)
{
    // Eight scripts of ten lines, each line running the next script through
    // an alias: ten to the eighth commands for one typed line without a
    // bound on the whole line.
    Run("echo off");
    // Alias runN loads levelN.txt, whose ten lines call the next alias; level8.txt holds ten plain
    // "one" lines. Eight nested scripts are still allowed, so it is the command budget that ends
    // this line, not the nesting limit.
    for (int level = 0; level < 8; ++level)
    {
        const std::string next = std::to_string(level + 1);
        gConsoleAliases->AddAlias(("run" + next).c_str(), ("loadscript level" + next + ".txt").c_str());
        std::string lines;
        for (int i = 0; i < 10; ++i)
            lines += level == 7 ? "one\n" : "run" + std::to_string(level + 2) + "\n";
        WriteFile("level" + next + ".txt", lines);
    }
    gCalls.clear();
    const auto printed = Run("run1");
    EXPECT_TRUE(Contains(printed, "^5WARNING: this line ran too many commands; the rest of it was skipped."));
    EXPECT_GT(gCalls.size(), 1000u);
    // Fewer handler calls than the limit, because the loadscript commands draw on the same budget.
    EXPECT_LT(gCalls.size(), static_cast<std::size_t>(CConsoleCommandManager::PieceLimit));
    // The piece that exceeds the limit is counted before it is refused, hence the extra one. With
    // the limit of 100 set below, the count ends at 101 in the same way.
    EXPECT_EQ(commands().PiecesRun(), CConsoleCommandManager::PieceLimit + 1);

    // The next typed line has the whole budget again.
    gCalls.clear();
    Run("one");
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(commands().PiecesRun(), 1);

    // A lowered budget stops the same line as soon as it is spent.
    // (The output is full by now, so the warning is read as its last line.)
    commands().SetPieceLimit(100);
    gCalls.clear();
    commands().ExecuteLine("run1");
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(),
              "^5WARNING: this line ran too many commands; the rest of it was skipped.");
    EXPECT_LT(gCalls.size(), 100u);
    EXPECT_EQ(commands().PiecesRun(), 101);
    commands().SetPieceLimit(0);
}

TEST_F(ConsoleCommands, ScriptBufferStopsWhenFull)
{
    Run("echo off");
    Run("newscript");
    const std::string word(1000, 'w');
    // A recorded line takes 4 + 1000 + 1 = 1005 bytes with its newline. The division gives the
    // number of lines that fit, and the two extra ones both come too late, yet only one warning
    // may appear. ExecuteLine is used because Run would forget that warning before the count.
    for (std::size_t i = 0; i < CConsoleCommandManager::ScriptLimit / 1005 + 2; ++i)
        commands().ExecuteLine("one " + word);
    EXPECT_LE(commands().ScriptText().size(), CConsoleCommandManager::ScriptLimit);
    int warnings = 0;
    for (int i = 0; i < console().OutputCount(); ++i)
        warnings += console().OutputLine(i).Text() == "^5WARNING: The script is full; recording has stopped.";
    EXPECT_EQ(warnings, 1);
}

TEST_F(ConsoleCommands, TabCompletionCyclesThroughCandidates)
{
    Type("clea", false);
    console().Key(9, 0, 0);
    // A completed name gets a blank after it, ready for arguments.
    EXPECT_EQ(console().EditLine().Text(), "clear ");

    LibAddVariable("cmdvar", 0, 0);
    LibAddAlias("cmdalias", "one");
    console().ClearEditLine();
    // Only the text after the semicolon is completed. The match ignores case, and the candidate's
    // own spelling replaces what was typed.
    Type("x;CM", false);
    console().Key(9, 0, 0);
    // Commands, then variables, then aliases were found; the last found is first.
    EXPECT_EQ(console().EditLine().Text(), "x;cmdalias ");
    console().Key(9, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "x;cmdvar ");
    console().Key(9, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "x;cmdlist ");
    console().Key(9, 0, 0);
    EXPECT_EQ(console().EditLine().Text(), "x;cmdalias "); // wraps to the first
    gModifiers = PLATFORM::MOD_SHIFT;
    console().Key(9, 0, 0);
    // With shift held, the cycle runs backwards: from the first candidate it wraps to the last.
    EXPECT_EQ(console().EditLine().Text(), "x;cmdlist ");

    console().ClearEditLine();
    Type("zzz", false);
    console().Key(9, 0, 0);
    // With no candidate the text stays as typed, without an added blank.
    EXPECT_EQ(console().EditLine().Text(), "zzz");
}

TEST(ConsoleCompare, IsAsciiOnly)
{
    EXPECT_TRUE(EqualsNoCase("Clear", "cLEAR"));
    EXPECT_FALSE(EqualsNoCase("\xC9", "\xE9")); // Latin-1 letters are not folded
    EXPECT_TRUE(StartsWithNoCase("loadscript", "LOAD"));
    // A prefix longer than the text is no match, even though the text agrees as far as it goes.
    EXPECT_FALSE(StartsWithNoCase("lo", "load"));
}

namespace
{
// A megabyte of output, as a world listing of a few thousand objects.
void PrintMegabyte(int, char**)
{
    const std::string row(1000, 'm');
    for (int i = 0; i < 1000; ++i)
        LibPrintText(gConsole, row);
}
}

TEST_F(ConsoleCommands, WhatOneLinePrintsIsBoundedAndSaysSo)
{
    LibAddCommand("megabyte", PrintMegabyte, nullptr);
    const std::string warning = "^5WARNING: this line printed too much; the rest of its output was dropped.";
    const std::string path = gConsoleLog->Path();
    // The log's size before the flood is where the row count starts, so older content is not
    // counted.
    const std::size_t logBefore = ReadFile(path).size();
    Run("echo off");
    commands().ExecuteLine("megabyte;megabyte;megabyte;megabyte;megabyte;megabyte;one");
    EXPECT_EQ(gCalls.size(), 1u) << "the commands run on; only their output is dropped";
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(), warning);
    const std::string log = ReadFile(path);
    std::size_t rows = 0;
    for (std::size_t at = log.find(std::string(1000, 'm'), logBefore); at != std::string::npos;
         at = log.find(std::string(1000, 'm'), at + 1000))
        ++rows;
    // A row uses up 1000 characters of the limit, so exactly this many reach the log. The six
    // commands offer 6000 rows, enough to pass the limit.
    EXPECT_EQ(rows, CConsoleCommandManager::OutputLimit / 1000);
    // "one" did run, but its output came after the limit and must be missing from the log as well
    // as from the screen.
    EXPECT_EQ(log.find("ran one"), std::string::npos);

    // The next line prints again, and a pipe collects within the same bound.
    commands().ExecuteLine("one");
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(), "ran one");
    commands().ExecuteLine("megabyte;megabyte;megabyte;megabyte;megabyte | one");
    // The warning is again the last line, so nothing was shown after the limit was hit, not even
    // by the command at the end of the pipe.
    EXPECT_EQ(console().OutputLine(console().OutputCount() - 1).Text(), warning);
}
