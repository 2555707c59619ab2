#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace CONSOLE
{
// The HTML page every printed console line is appended to, one table row per
// line with the local time. The file is closed between lines, so the page on
// disk is complete up to the last line (only the tail waits for shutdown).
// The page is bounded (SizeLimit, a reload's appended part included): the
// row that would pass the bound is replaced by one saying the log is full,
// and later lines are not written.
class CConsoleLog
{
public:
    static constexpr long SizeLimit = 64L << 20;

    // The log of the working directory, "data/console/logfile.html".
    CConsoleLog();
    // A log at the given path, with a bound of its own (tests).
    explicit CConsoleLog(std::string path, long sizeLimit = SizeLimit);
    ~CConsoleLog();
    CConsoleLog(const CConsoleLog&) = delete;
    CConsoleLog& operator=(const CConsoleLog&) = delete;

    void WriteLine(std::string_view text);
    void Hold();
    void Release();
    const std::string& Path() const { return mPath; }

    // The text cell of a row: colour codes become font colours, tabs become
    // blanks, and '<', '>' and '&' are escaped except the program's own
    // "<b>" and "</b>", so printed text (chat from a peer) cannot add markup.
    static std::string ConvertText(std::string_view text);
    // Makes the next log created in this process start a fresh page (tests).
    static void ForgetStarted();

private:
    void Start();

    // Appends the row; false, with nothing written, when it does not fit.
    bool WriteRow(std::FILE* f, const std::string& row);

    std::FILE* mFile = nullptr;
    std::string mPath;
    bool mHeld = false;
    long mSizeLimit = SizeLimit;
    long mSize = 0;
    bool mFull = false;
};
}
