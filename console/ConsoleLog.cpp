/*
 * Writes console lines as rows of an HTML table that is kept under a size bound. Both constructors
 * go through Start, which writes the page head and takes the starting size from the file;
 * WriteLine then builds a row with ConvertText and hands it to WriteRow, which checks the bound.
 * The size is tracked in mSize and not asked of the file again, so a new write that should count
 * must add to it. Hold keeps one stream open across lines until Release.
 */
#include "console/ConsoleLog.h"

#include <ctime>
#include <filesystem>
#include <set>

namespace CONSOLE
{
namespace
{
// Logs already started in this process: a second start (a reload of the
// game) appends to its page instead of wiping what the first run wrote.
std::set<std::string>& StartedLogs()
{
    static std::set<std::string> started;
    return started;
}

const char* const Head = "<html>\n<head>\n"
                         "\t<title>console logfile</title>\n"
                         "</head>\n<body text=\"#FFFFFF\" bgcolor=\"#000000\">\n"
                         "\t<tt>\n"
                         "\t<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n";
}

CConsoleLog::CConsoleLog()
{
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    mPath = (error ? std::string(".") : cwd.string()) + "/data/console/logfile.html";
    Start();
}

CConsoleLog::CConsoleLog(std::string path, long sizeLimit) : mPath(std::move(path)), mSizeLimit(sizeLimit)
{
    Start();
}

void CConsoleLog::ForgetStarted() { StartedLogs().clear(); }

void CConsoleLog::Start()
{
    // The insert succeeds just for the first log at this path, and that picks wiping over
    // appending. The path is recorded before the file is opened, so a failed start counts too.
    const bool first = StartedLogs().insert(mPath).second;
    std::FILE* f = std::fopen(mPath.c_str(), first ? "w" : "a");
    if (!f)
    {
        std::printf("ERROR: couldn't create logfile !\n");
        return;
    }
    std::fputs(Head, f);
    // Taken after the write: in append mode the position is then the end of the file, so rows from
    // an earlier start count toward the bound.
    mSize = std::ftell(f);
    std::fclose(f);
}

CConsoleLog::~CConsoleLog()
{
    // A held stream may still buffer rows; closing it first puts them on disk ahead of the tail,
    // which goes through a second stream.
    Release();
    std::FILE* f = std::fopen(mPath.c_str(), "a");
    if (!f)
        return;
    std::fputs("\t</tr></table>\t</font></tt>\n</body>\n</html>\n", f);
    std::fclose(f);
}

void CConsoleLog::Hold()
{
    if (mHeld)
        return;
    mFile = std::fopen(mPath.c_str(), "a");
    // When the open fails the log stays unheld, and WriteLine goes on opening the file for each
    // line.
    mHeld = mFile != nullptr;
}

void CConsoleLog::Release()
{
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
    mHeld = false;
}

std::string CConsoleLog::ConvertText(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '^')
        {
            if (i + 1 >= text.size())
                break;
            const char d = text[i + 1];
            ++i;
            // The character after '^' is already consumed, so an unknown code vanishes whole:
            // "a^xb" becomes "ab".
            if (d < '0' || d > '9')
                continue;
            static const char* const colours[10] = {"#FFFFFF", "#ff0000", "#00ff00", "#0000ff", "#ff00ff",
                                                    "#ffff00", "#00ffff", "#FFFFFF", "#000000", "#000000"};
            // Closing the current font before opening the next keeps exactly one open, so the
            // single closing tag in Row balances a text with several colour codes.
            out += "</font><font color=\"";
            out += colours[d - '0'];
            out += "\">";
            continue;
        }
        if (c == '\t')
        {
            out += "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
            continue;
        }
        if (c == '<')
        {
            if (text.substr(i, 3) == "<b>")
            {
                out += "<b>";
                i += 2;
                continue;
            }
            if (text.substr(i, 4) == "</b>")
            {
                out += "</b>";
                i += 3;
                continue;
            }
            out += "&lt;";
            continue;
        }
        if (c == '>')
        {
            out += "&gt;";
            continue;
        }
        if (c == '&')
        {
            out += "&amp;";
            continue;
        }
        out.push_back(c);
    }
    return out;
}

namespace
{
std::string Row(std::string_view text)
{
    char stamp[16] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    std::string row = "\t<tr valign=\"top\"><td width=\"10%\"><font size=\"3\" color=\"#FFFFFF\">";
    row += stamp;
    row += "</font></td><td width=\"90%\"><font size=\"3\" color=\"#FFFFFF\">";
    row += CConsoleLog::ConvertText(text);
    row += "</font></td></tr>\n";
    return row;
}

// Room kept under the bound for the row that says the log is full.
constexpr long FullRowRoom = 1024;
}

bool CConsoleLog::WriteRow(std::FILE* f, const std::string& row)
{
    // With a bound of 4096 rows may fill 3072 bytes: at mSize 3000 a row of 100 is refused.
    if (mSize + static_cast<long>(row.size()) > mSizeLimit - FullRowRoom)
        return false;
    std::fwrite(row.data(), 1, row.size(), f);
    mSize += static_cast<long>(row.size());
    return true;
}

void CConsoleLog::WriteLine(std::string_view text)
{
    if (mFull)
        return;
    std::FILE* f = mHeld ? mFile : std::fopen(mPath.c_str(), "a");
    if (!f)
        return;
    if (!WriteRow(f, Row(text)))
    {
        // This row bypasses WriteRow, whose check could refuse it too, and lands in the reserved
        // room. mFull makes it a one-time write.
        mFull = true;
        const std::string full = Row("^5The log file is full; later lines are not written to it.");
        std::fwrite(full.data(), 1, full.size(), f);
        mSize += static_cast<long>(full.size());
    }
    if (!mHeld)
        std::fclose(f);
}
}
