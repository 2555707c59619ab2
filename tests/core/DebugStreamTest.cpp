/*
 * Checks the debug text stream that sDebugOut fills, first with two threads writing while one
 * drains, then with word reads that run to the end. The stream is shared by the whole program, so
 * each test drains it once before writing, or text left by earlier tests would mix in.
 */
#include "core/BaseObject.h"
#include "core/DebugStream.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

TEST(DebugStream, LinesOfTwoThreadsArriveWholeWhileTheMainThreadDrains)
{
    CORE::DrainDebugStream();
    constexpr int LINES = 2000;
    std::thread loader([] {
        for (int i = 0; i < LINES; ++i)
            CBaseObject::sDebugOut << "loader line " << i << " done" << std::endl;
    });
    std::string seen;
    for (int i = 0; i < LINES; ++i)
    {
        CBaseObject::sDebugOut << "main line " << i << " done" << std::endl;
        if (i % 50 == 0)
            seen += CORE::DrainDebugStream();
    }
    loader.join();
    seen += CORE::DrainDebugStream();

    std::istringstream in(seen);
    std::string line;
    std::set<std::string> lines;
    while (std::getline(in, line))
        lines.insert(line);
    // The 2000 loader and 2000 main lines all differ, so a lost line leaves the set below 4000.
    ASSERT_EQ(lines.size(), 2u * LINES) << "no line lost or torn";
    for (int i = 0; i < LINES; i += 397)
    {
        EXPECT_TRUE(lines.count("loader line " + std::to_string(i) + " done"));
        EXPECT_TRUE(lines.count("main line " + std::to_string(i) + " done"));
    }
}

TEST(DebugStream, ReadingWordByWordThenResetStartsAfresh)
{
    CORE::DrainDebugStream();
    CBaseObject::sDebugOut << "two words" << std::endl;
    std::string word;
    CBaseObject::sDebugIn >> word;
    EXPECT_EQ(word, "two");
    CBaseObject::sDebugIn >> word;
    EXPECT_EQ(word, "words");
    // This read runs out of text and fails; the reset has to come after it.
    EXPECT_FALSE(CBaseObject::sDebugIn >> word);
    CORE::ResetDebugStreamIfDrained();
    CBaseObject::sDebugOut << "after" << std::endl;
    EXPECT_EQ(CORE::DrainDebugStream(), "after\n") << "the writing side works again after a drained read";
}
