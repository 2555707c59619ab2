/*
 * Checks the small platform helpers one by one: random numbers, line reading, data paths, byte
 * order and frame pacing. Most tests feed fixed input and compare exact results. Two kinds touch
 * state of the whole process and must put it back: the path tests work in a temporary directory
 * tree that their fixture enters and leaves, and the pacing test installs a manual clock, so that
 * it runs without real waiting.
 */
#include "platform/base/ByteReader.h"
#include "platform/base/Clock.h"
#include "platform/base/DataPath.h"
#include "platform/base/FramePacer.h"
#include "platform/base/LineReader.h"
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

TEST(Random, FollowsTheCRuntimeSequenceFromSeedOne)
{
    PLATFORM::Srand(1);
    EXPECT_EQ(PLATFORM::Rand(), 41);
    EXPECT_EQ(PLATFORM::Rand(), 18467);
    EXPECT_EQ(PLATFORM::Rand(), 6334);
    EXPECT_EQ(PLATFORM::Rand(), 26500);
    // The same seed must start the sequence over, whatever was drawn before.
    PLATFORM::Srand(1);
    EXPECT_EQ(PLATFORM::Rand(), 41);
}

TEST(Random, StaysWithinFifteenBits)
{
    PLATFORM::Srand(12345);
    for (int i = 0; i < 100000; ++i)
    {
        int v = PLATFORM::Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, PLATFORM::RAND_MAX_15);
    }
}

TEST(LineReader, DropsTrailingCarriageReturnOnly)
{
    // The third line has a carriage return in front and two at its end; only the last one goes,
    // leaving "\rthree\r". The final newline does not start a further, empty line.
    std::istringstream in("one\r\ntwo\n\rthree\r\r\n");
    std::string line;
    ASSERT_TRUE(PLATFORM::ReadLine(in, line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(PLATFORM::ReadLine(in, line));
    EXPECT_EQ(line, "two");
    ASSERT_TRUE(PLATFORM::ReadLine(in, line));
    EXPECT_EQ(line, "\rthree\r");
    EXPECT_FALSE(PLATFORM::ReadLine(in, line));
}

class DataPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        mRoot = fs::temp_directory_path() / ("tt_paths_" + std::to_string(::getpid()));
        fs::create_directories(mRoot / "data" / "Graphics");
        std::ofstream(mRoot / "data" / "Graphics" / "GraphicsInit.dat") << "x";
        mOld = fs::current_path();
        fs::current_path(mRoot);
    }
    void TearDown() override
    {
        // Leave the tree before deleting it, so that the process is not left in a directory that
        // is gone.
        fs::current_path(mOld);
        fs::remove_all(mRoot);
    }
    fs::path mRoot, mOld;
};

TEST_F(DataPathTest, MatchesComponentsIgnoringCaseAndBackslashes)
{
    // Components that exist take their spelling from the disk; from the first one that does not,
    // the name stays as given. So "Data/missing/new.txt" changes only in "data".
    struct Case { const char* in; const char* out; } cases[] = {
        {"data/Graphics/GraphicsInit.dat", "data/Graphics/GraphicsInit.dat"},
        {"Data/graphics/graphicsinit.dat", "data/Graphics/GraphicsInit.dat"},
        {"Data\\GRAPHICS\\graphicsinit.DAT", "data/Graphics/GraphicsInit.dat"},
        {"Data/graphics/new.txt", "data/Graphics/new.txt"},
        {"Data/missing/new.txt", "data/missing/new.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLATFORM::ResolveDataPath(c.in), c.out) << c.in;
    EXPECT_TRUE(PLATFORM::DataFileExists("DATA/graphics/GRAPHICSINIT.dat"));
    // The path matches a directory, which does not count as a file.
    EXPECT_FALSE(PLATFORM::DataFileExists("Data/graphics"));
}

TEST_F(DataPathTest, WholeFileReadsRefuseWhatIsNoFile)
{
    std::string bytes = "stale";
    EXPECT_TRUE(PLATFORM::ReadDataFile("DATA/graphics/GRAPHICSINIT.dat", bytes));
    EXPECT_FALSE(bytes.empty());
    for (const char* path : {"Data/graphics", "/", "\\", "data/missing.dat"})
    {
        // Filled again for each path, so that an empty result proves this call cleared it.
        bytes = "stale";
        EXPECT_FALSE(PLATFORM::ReadDataFile(path, bytes)) << path;
        EXPECT_TRUE(bytes.empty()) << path;
    }
}

TEST(ByteReader, ReadsBothByteOrdersAndNeverPastTheEnd)
{
    // The first two bytes, high byte first, are 0x1D * 256 + 0xE1 = 7649; the next four, low byte
    // first, give 0x04030201. The text field ends at its zero byte, so the 'z' behind it is not
    // returned.
    const unsigned char bytes[] = {0x1D, 0xE1, 0x01, 0x02, 0x03, 0x04, 'a', 'b', 0, 'z'};
    PLATFORM::CByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.U16BE(), 7649);
    EXPECT_EQ(r.U32LE(), 0x04030201u);
    EXPECT_EQ(r.FixedString(4), "ab");
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.U16BE(), 0);
    EXPECT_TRUE(r.Failed());
    // Once a read has failed, further reads give zero as well.
    EXPECT_EQ(r.U8(), 0);

    std::vector<std::uint8_t> out;
    PLATFORM::CByteWriter w(out);
    w.U16BE(7649);
    w.F32LE(1.5f);
    PLATFORM::CByteReader back(out.data(), out.size());
    EXPECT_EQ(back.U16BE(), 7649);
    EXPECT_FLOAT_EQ(back.F32LE(), 1.5f);
    EXPECT_EQ(back.Remaining(), 0u);
}

// Turns are paced from the end of one wait to the next: a turn that already
// took long enough waits for nothing, a short one waits out the rest (again
// when a sleep ends early), and the first turn never waits.
TEST(FramePacer, WaitsOutOnlyWhatIsLeftOfTheShortestTurn)
{
    PLATFORM::CManualClock clock;
    PLATFORM::SetClock(&clock);
    std::vector<double> sleeps;
    bool early = false;
    PLATFORM::CFramePacer pacer(0.008, [&](double s) {
        sleeps.push_back(s);
        // Time moves only through Advance, so the sleep itself must move the clock. An early wake
        // covers half the time and resets its flag, which shortens one sleep only.
        clock.Advance(early ? s / 2 : s);
        early = false;
    });
    pacer.Pace();
    EXPECT_TRUE(sleeps.empty());

    // 0.002 of the 0.008 has passed, so 0.006 is left to sleep.
    clock.Advance(0.002); // a short turn
    pacer.Pace();
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(sleeps[0], 0.006, 1e-9);

    clock.Advance(0.020); // a long one
    pacer.Pace();
    EXPECT_EQ(sleeps.size(), 1u);

    // No time has passed since the last turn, so the full 0.008 is asked for; the sleep ends after
    // 0.004 and a second one covers the other 0.004.
    early = true; // the sleep is cut short
    pacer.Pace();
    ASSERT_EQ(sleeps.size(), 3u);
    EXPECT_NEAR(sleeps[1], 0.008, 1e-9);
    EXPECT_NEAR(sleeps[2], 0.004, 1e-9);
    // The clock is a local object, so it must be taken out before it goes out of scope.
    PLATFORM::SetClock(nullptr);
}
