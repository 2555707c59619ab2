// Drives the real grades program through its standard input.
#include "neural/NeuralNetwork.h"
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The prompts must match the program's output byte for byte, because the tests compare whole
// transcripts built from them.
const std::string kAsk = "Do you wish to (l)oad or (t)rain? ";
const std::string kFile = "Enter file to load data from: ";
const std::string kIterations = "Enter number of iterations to take: ";
const std::string kTraining = "Training Neural Net!... (this could take awhile... go get some coffee)\n";
const std::string kDone = "DONE TRAINING!!!!\n";
const std::string kSave = "Do you want to save the weights (y/n)? ";
// Begins with a newline, so a transcript that ends in kSave shows that the file name was not asked
// for.
const std::string kSaveName = "\nEnter file to output weights to: ";

struct SRun
{
    std::string out, err;
    // Stays -1 unless the command exited normally.
    int status = -1;
};

// A file that cannot be opened reads as an empty string, so use Exists where missing and empty
// must be told apart.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class GradesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test processes running at the same time out of
        // each other's files.
        mDir = fs::temp_directory_path() / ("tt_grades_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    void Write(const std::string& name, const std::string& text) { std::ofstream(mDir / name, std::ios::binary) << text; }
    bool Exists(const std::string& name) const { return fs::exists(mDir / name); }
    std::string Read(const std::string& name) const { return ReadAll(mDir / name); }

    // Runs grades in the test's directory with the given standard input; a
    // hang is cut off by the timeout and shows as a failed status.
    SRun Run(const std::string& input)
    {
        // Each run overwrites the three stream files, while the other files in the directory stay.
        // That lets one run load the weights another has saved.
        Write("stdin.txt", input);
        const std::string grades = std::string(TT_RUNTIME_DIR) + "/grades";
        const std::string cmd = "cd '" + mDir.string() + "' && timeout 30 '" + grades +
                                "' < stdin.txt > stdout.txt 2> stderr.txt";
        const int raw = std::system(cmd.c_str());
        SRun r;
        // system returns a wait status, not an exit code. When the time is up, timeout itself
        // exits with 124, so a hang reads as 124 here.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read("stdout.txt");
        r.err = Read("stderr.txt");
        return r;
    }

    fs::path mDir;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a newline still counts, and a final newline adds no empty line: "a\nb"
    // and "a\nb\n" both give two lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The query answers of a transcript ("Output k: v" lines).
std::vector<std::string> Answers(const std::string& out)
{
    std::vector<std::string> answers;
    // Not anchored to the line start, because standard input is not echoed and the first answer
    // follows its prompt on the same line, as in "Enter 3 values: Output 0: 12".
    const std::regex re("Output [0-9]+: [^\n]*");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
        answers.push_back(it->str());
    return answers;
}

// The header gives 3 inputs, 2 outputs and the scale 100. Each example is then five numbers, three
// inputs and two targets, all divided by the scale for training.
const char* kExamples = "3 2 100\n50 0 -100 100 0\n-50 100 0 0 100\n0 -100 50 100 100\n";
}

// Pins the whole dialogue and the layout of the weights file. The -2 arrives as the third value of
// the first query, so the transcript has one query prompt and no answer.
TEST_F(GradesTest, TrainQuerySaveTranscript)
{
    Write("ex.txt", kExamples);
    const SRun r = Run("t\nex.txt\n3\n1 2 -2\ny\nw.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string head = kAsk + kFile + kIterations + kTraining + kDone + "Error: ";
    const std::string tail = "\n\nEnter 3 values: " + kSave + kSaveName;
    ASSERT_TRUE(r.out.starts_with(head)) << r.out;
    ASSERT_TRUE(r.out.ends_with(tail)) << r.out;
    // The error value is what remains between the fixed head and tail. The two asserts before it
    // make sure both are there to be cut off.
    const std::string error = r.out.substr(head.size(), r.out.size() - head.size() - tail.size());
    EXPECT_TRUE(std::regex_match(error, std::regex("[0-9.e+-]+"))) << error;

    const std::string file = Read("w.txt");
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "3 2 100");
    ASSERT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[1][0], ' ');
    // The weights line ends without a newline, so the last character belongs to a number.
    EXPECT_NE(file.back(), '\n');
    std::istringstream weights(lines[1]);
    int count = 0;
    for (float w; weights >> w;)
        ++count;
    // Twelve hidden neurons with 3 weights and a bias each make 48, and two outputs with 12
    // weights and a bias each make 26: 74 together.
    EXPECT_EQ(count, 74);
}

// Trains long enough on a single example to come close to its targets. The query is in file units,
// so a network output near 1 has to be printed near 100 and one near 0 near 0.
TEST_F(GradesTest, ExamplesAreScaledAndAnswersScaledBack)
{
    // 50 0 -100 with targets 100 0 trains on (0.5, 0, -1) -> (1, 0).
    Write("ex.txt", "3 2 100\n50 0 -100 100 0");
    const SRun r = Run("t ex.txt 50000 50 0 -100 -2 n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> answers = Answers(r.out);
    ASSERT_EQ(answers.size(), 2u) << r.out;
    // stof skips the blank after the colon.
    const float out0 = std::stof(answers[0].substr(answers[0].find(':') + 1));
    const float out1 = std::stof(answers[1].substr(answers[1].find(':') + 1));
    EXPECT_GT(out0, 95.0f);
    EXPECT_LT(out1, 5.0f);
    EXPECT_FALSE(Exists("w.txt"));
}

// Training must be repeatable: with the same input the two runs start from the same random weights
// and so write identical files. Two full queries with two outputs each give the four answers.
TEST_F(GradesTest, TwoRunsWriteTheSameFileAndLoadingAnswersAlike)
{
    Write("ex.txt", kExamples);
    const SRun first = Run("t ex.txt 200 10 20 30 -40 0 5 -2 y a.txt");
    const SRun second = Run("t ex.txt 200 10 20 30 -40 0 5 -2 y b.txt");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    ASSERT_TRUE(Exists("a.txt"));
    EXPECT_EQ(Read("a.txt"), Read("b.txt"));

    // Loading the saved weights gives the trained network's answers, and
    // saving again reproduces the file.
    const SRun loaded = Run("l a.txt 10 20 30 -40 0 5 -2 y c.txt");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err, "");
    // The file holds six digits per weight, so the answers agree closely.
    const std::vector<std::string> trained = Answers(first.out), again = Answers(loaded.out);
    ASSERT_EQ(trained.size(), 4u);
    ASSERT_EQ(again.size(), 4u);
    for (std::size_t k = 0; k < trained.size(); ++k)
    {
        // "Output 0: " is ten characters long, so the first part is the label and the rest the
        // number. This holds while output numbers have one digit.
        EXPECT_EQ(again[k].substr(0, 10), trained[k].substr(0, 10));
        EXPECT_NEAR(std::stof(again[k].substr(10)), std::stof(trained[k].substr(10)), 0.01f) << again[k];
    }
    // Loading asks for no iterations and prints no training lines. The third prompt is the one
    // that -2 answers.
    EXPECT_EQ(loaded.out, kAsk + kFile + "Enter 3 values: " + again[0] + "\n" + again[1] + "\nEnter 3 values: " +
                              again[2] + "\n" + again[3] + "\nEnter 3 values: " + kSave + kSaveName);
    // A float keeps six decimal digits through reading and printing, so the text comes out the
    // same although the loaded weights are rounded.
    EXPECT_EQ(Read("c.txt"), Read("a.txt"));
}

// Just a lower-case y saves. The file name is in the input each time, so a wrongly accepted answer
// would create w.txt.
TEST_F(GradesTest, AnythingButYesSavesNothing)
{
    Write("ex.txt", kExamples);
    for (const char* answer : {"n", "Y", "x"})
    {
        const SRun r = Run(std::string("t ex.txt 1 -2 ") + answer + " w.txt");
        EXPECT_EQ(r.status, 0) << answer;
        EXPECT_FALSE(Exists("w.txt")) << answer;
        EXPECT_TRUE(r.out.ends_with(kSave)) << answer;
    }
}

// However the query loop ends, the program goes on to the save question and exits with 0. What
// differs is how much input is left to answer it.
TEST_F(GradesTest, QueryLoopEndsOnMinusTwoEndOfInputOrText)
{
    Write("ex.txt", kExamples);
    struct Case
    {
        const char* input;
        // Counts output lines, two for each complete query: "1 2 3 4" after the iteration count is
        // one query and the start of another, which makes 2.
        int answers;
        bool saved;
    };
    const Case cases[] = {
        {"t ex.txt 1 1 2 -2 y w.txt", 0, true},    // -2 cuts a query short
        {"t ex.txt 1 1 2 3 -2 y w.txt", 2, true},  // one full query first
        {"t ex.txt 1 1 2 3 4", 2, false},          // end of input inside a query
        {"t ex.txt 1", 0, false},                  // end of input at the first query
        {"t ex.txt 1 1 stop y w.txt", 0, true},    // a word ends the loop and is used up
        {"t ex.txt 1 1 2 3 q n", 2, false},
    };
    for (const Case& c : cases)
    {
        // The cases share a directory, so a file saved by an earlier one would hide a missing save
        // or look like an unwanted one.
        fs::remove(mDir / "w.txt");
        const SRun r = Run(c.input);
        EXPECT_EQ(r.status, 0) << c.input << "\n" << r.err;
        EXPECT_EQ(int(Answers(r.out).size()), c.answers) << c.input;
        EXPECT_TRUE(r.out.find(kSave) != std::string::npos) << c.input;
        EXPECT_EQ(Exists("w.txt"), c.saved) << c.input;
    }
}

// The end of input is an error while the program still needs an answer to go on: the mode, a file
// name or the iteration count. At a query or at the save question it counts as a normal end.
TEST_F(GradesTest, EarlyEndOfInputStopsCleanly)
{
    Write("ex.txt", kExamples);
    struct Case
    {
        const char* input;
        int status;
        // The prompt the output must stop at, which shows how far the program got.
        const char* outEnd;
    };
    const Case cases[] = {
        {"", 1, "(t)rain? "},
        {"t", 1, "load data from: "},
        {"t ex.txt", 1, "iterations to take: "},
        {"t ex.txt -5", 1, "iterations to take: "},
        {"t ex.txt 12x", 0, "(y/n)? "},  // 12 epochs; the x is a non-number at the first query
        {"l", 1, "load data from: "},
        {"t ex.txt 1 -2", 0, "(y/n)? "},
        {"t ex.txt 1 -2 y", 1, "output weights to: "},
    };
    for (const Case& c : cases)
    {
        const SRun r = Run(c.input);
        EXPECT_EQ(r.status, c.status) << c.input;
        EXPECT_TRUE(r.out.ends_with(c.outEnd)) << c.input << "\n" << r.out;
        // A message on standard error goes with a failed status and with nothing else.
        EXPECT_EQ(r.err.empty(), c.status == 0) << c.input << "\n" << r.err;
    }
}

// A header needs three positive whole numbers. The list covers missing, zero, negative and
// non-numeric fields and one count that is too large.
TEST_F(GradesTest, BadHeadersAndMissingFilesFailWithAMessage)
{
    const char* headers[] = {"", "3", "3 2", "0 2 1", "3 0 1", "-3 2 1", "3 2 0", "3 2 x", "abc", "100001 1 1"};
    for (const char* header : headers)
    {
        Write("bad.txt", std::string(header) + "\n");
        // Training and loading both read this header, so each bad one must be refused on both
        // paths.
        for (const char* branch : {"t bad.txt 5 -2 n", "l bad.txt -2 n"})
        {
            const SRun r = Run(branch);
            EXPECT_NE(r.status, 0) << '"' << header << "\" " << branch;
            EXPECT_NE(r.err.find("bad.txt"), std::string::npos) << header;
            // A network with 3 inputs would prompt with "Enter 3 values: ", so its absence shows
            // that no query was reached.
            EXPECT_EQ(r.out.find("Enter 3"), std::string::npos) << header;
        }
    }
    // A file that cannot be opened keeps the plain prompts on standard output.
    SRun r = Run("t missing.txt 5 -2 n");
    EXPECT_NE(r.status, 0);
    // Training asks for the iterations before the missing file is reported, whereas loading below
    // fails right after the file name.
    EXPECT_EQ(r.out, kAsk + kFile + kIterations);
    EXPECT_NE(r.err.find("missing.txt"), std::string::npos);
    r = Run("l missing.txt -2 n");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, kAsk + kFile);
}

// Reading stops at the first thing that is not a complete example and keeps the examples before
// it. Trailing blanks are a normal end, and anything else gives a warning.
TEST_F(GradesTest, UntidyExampleFilesEndReadingWithWarnings)
{
    struct Case
    {
        const char* file;
        bool warned;
        // False when no complete example was read. In "2 1 1\n0 1" the lone example has two of its
        // three numbers, so nothing is left to train on.
        bool trains;
    };
    const Case cases[] = {
        {"2 1 1\n0 0 0\n1 1 1\n   \n\n  ", false, true},  // trailing blanks
        {"2 1 1\n0 0 0\n1 1 1\nend of data\n", true, true},  // stray word
        {"2 1 1\n0 0 0\n1 1 1\n0 1", true, true},            // cut-off example
        {"2 1 1\n0 0 0\n1 x 1\n1 1 1\n", true, true},        // stops at the bad one
        {"2 1 1\n+0 0 0\n1 1 1abc\n", true, true},         // a signed number, glued text
        {"2 1 1\n0 0 0\n1 1 nan\n", true, true},            // no words for numbers
        {"2 1 1\n0 0 0\n1 1 1e99\n", true, true},           // beyond float
        {"2 1 1\n", false, false},                           // no examples at all
        {"2 1 1\n0 1", true, false},
    };
    for (const Case& c : cases)
    {
        Write("ex.txt", c.file);
        const SRun r = Run("t ex.txt 5 -2 n");
        // Even a training that failed is no failed run: the dialogue carries on to the queries and
        // the save question.
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.err.find("warning") != std::string::npos, c.warned) << c.file << "\n" << r.err;
        EXPECT_EQ(r.err.find("training failed") == std::string::npos, c.trains) << c.file << "\n" << r.err;
        EXPECT_NE(r.out.find(kDone + "Error: "), std::string::npos) << c.file;
        if (!c.trains)
        {
            // Without examples the reported error is exactly 1.
            EXPECT_NE(r.out.find("Error: 1\n\n"), std::string::npos) << r.out;
        }
        EXPECT_TRUE(r.out.ends_with(kSave)) << c.file;
    }
}

// A file with too few weights is not used in part. The three given values are dropped and all 49
// weights stay as drawn, which the test proves by building the same network itself.
TEST_F(GradesTest, ShortWeightsFileKeepsTheUnseededRandomWeights)
{
    // 2 inputs, 1 output: 12 x 3 + 13 = 49 weights needed, 3 given.
    Write("w.txt", "2 1 1\n 0.5 0.5 0.5");
    const SRun r = Run("l w.txt 0 0 -2 n");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning"), std::string::npos);
    EXPECT_NE(r.err.find("49"), std::string::npos) << r.err;
    const std::vector<std::string> answers = Answers(r.out);
    ASSERT_EQ(answers.size(), 1u) << r.out;

    // The trainer never seeds its generator and draws from the full range.
    PLATFORM::Srand(1);
    std::vector<float> drawn(49);
    for (float& w : drawn)
        w = (PLATFORM::Rand() / 32768.0f - 0.5f) * 2.0f;
    CNeuralNetwork expected(SNetworkSettings{2, 1, 1, 12, 0.5f});
    ASSERT_TRUE(expected.SetWeights(drawn));
    std::ostringstream line;
    // Printed through a stream with default precision, as the text must equal the program's. The
    // scale in the file is 1, so the output needs no scaling back.
    line << "Output 0: " << expected.FeedForward({0.0f, 0.0f})[0];
    EXPECT_EQ(answers[0], line.str());
}

// Text after a complete set of weights is ignored. The added words start with a blank, so they do
// not run into the last number.
TEST_F(GradesTest, WeightsFileWithTrailingTextStillLoads)
{
    Write("ex.txt", "1 1 1\n0 1\n1 0\n");
    ASSERT_EQ(Run("t ex.txt 10 -2 y w.txt").status, 0);
    const std::string weights = Read("w.txt");
    Write("tail.txt", weights + "\n\n  ");
    Write("word.txt", weights + " trailing words");
    const SRun clean = Run("l w.txt 0.25 -2 n");
    for (const char* name : {"tail.txt", "word.txt"})
    {
        const SRun r = Run(std::string("l ") + name + " 0.25 -2 n");
        EXPECT_EQ(r.status, 0) << name;
        // The answers must equal those from the untouched file, which shows that the weights were
        // really taken over.
        EXPECT_EQ(Answers(r.out), Answers(clean.out)) << name;
        EXPECT_EQ(r.err.find("keeps its random"), std::string::npos) << name;
    }
}

// The program does not create missing directories. The failure comes after the last prompt, and
// the message names the path.
TEST_F(GradesTest, UnwritableWeightsFileFails)
{
    Write("ex.txt", kExamples);
    const SRun r = Run("t ex.txt 1 -2 y no/such/dir/w.txt");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no/such/dir/w.txt"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with(kSaveName));
}
