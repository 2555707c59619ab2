/*
 * Checks the debug text stream with two writing threads, with word-by-word reading and when it is
 * full. sDebugOut writes the text that sDebugIn and DrainDebugStream read, and a drain also makes
 * a full stream writable again. The stream is shared by the whole program, so the tests drain it
 * first to drop what earlier code left.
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
    // The loader must have finished before the last drain, or its late lines would be missing from
    // seen.
    loader.join();
    seen += CORE::DrainDebugStream();

    std::istringstream in(seen);
    std::string line;
    std::set<std::string> lines;
    while (std::getline(in, line))
        lines.insert(line);
    // The number makes each line unique, so a lost line lowers the count of 4000 and a torn one
    // adds a text that matches no other.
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
    // The failed read leaves the input side at its end; the reset below has to clear that before
    // new text can pass.
    EXPECT_FALSE(CBaseObject::sDebugIn >> word);
    CORE::ResetDebugStreamIfDrained();
    CBaseObject::sDebugOut << "after" << std::endl;
    EXPECT_EQ(CORE::DrainDebugStream(), "after\n") << "the writing side works again after a drained read";
}

namespace
{
class CCountedNode : public CBaseObject
{
public:
    explicit CCountedNode(int& listed) : CBaseObject("node"), mListed(listed) {}
    void PrintDebug(int indent) override
    {
        ++mListed;
        CBaseObject::PrintDebug(indent);
    }
    // The nodes of one tree share this counter, so it gives the total for a listing.
    int& mListed;
};
}

TEST(DebugStream, AFullTextDropsTheRestAndEndsListingsUntilDrained)
{
    CORE::DrainDebugStream();
    const std::string row(999, 'd');
    const std::size_t limit = CORE::CDebugStreamBuf::UnreadLimit;
    // A row is 999 letters and a line end, 1000 characters; the loop offers about twice the limit.
    for (std::size_t written = 0; written < 2 * limit; written += row.size() + 1)
        CBaseObject::sDebugOut << row << std::endl;
    EXPECT_FALSE(CBaseObject::sDebugOut) << "a full stream takes no more";

    // A listing into the full stream stops at once.
    int listed = 0;
    CCountedNode root(listed);
    for (int i = 0; i < 3; ++i)
        root.LinkNewChildren(new CCountedNode(listed));
    root.Debug(0);
    // Just the root was counted; its three children were not visited.
    EXPECT_EQ(listed, 1);

    const std::string text = CORE::DrainDebugStream();
    const std::string note =
        "... the rest of the debug text was dropped (more than " + std::to_string(limit) + " characters at once).\n";
    ASSERT_GE(text.size(), note.size());
    EXPECT_LE(text.size(), limit + 1 + note.size());
    EXPECT_EQ(text.substr(text.size() - note.size()), note);
    EXPECT_EQ(text.substr(0, row.size() + 1), row + "\n");

    CBaseObject::sDebugOut << "after" << std::endl;
    EXPECT_EQ(CORE::DrainDebugStream(), "after\n") << "drained, the stream takes text again and has nothing to say";
    root.Debug(0);
    // The full listing adds the root and three children to the earlier one: 1 + 4 = 5.
    EXPECT_EQ(listed, 5);
    CORE::DrainDebugStream();
}
