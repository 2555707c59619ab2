/*
 * Cuts a text held in memory into tokens for the readers of the console's files. Open or OpenText
 * replaces the text, then repeated NextToken calls move one position forward and fill the current
 * token, which Token and Expect look at. The line counter moves with the position, so Expect can
 * name the line where reading stopped.
 */
#include "console/ConsoleParser.h"

#include "console/ConsoleLibrary.h"
#include "platform/base/DataPath.h"

#include <cstdio>

namespace CONSOLE
{
bool CConsoleParser::Open(const char* file)
{
    Reset();
    if (!file || !*file)
        return false;
    std::string data;
    if (!PLATFORM::ReadDataFile(file, data))
        return false;
    OpenText(data, file);
    return true;
}

void CConsoleParser::OpenText(std::string_view data, const char* name)
{
    // Reset empties mData first, so data must not be a view into this parser's own text.
    Reset();
    mData.assign(data);
    mFileName = name ? std::string(name).substr(0, 1023) : std::string();
}

bool CConsoleParser::NextToken(bool crossLines)
{
    const std::size_t n = mData.size();
    // Bytes above 127 would be negative as signed char and count as blanks; unsigned keeps them in
    // tokens.
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(mData[i]); };
    for (;;)
    {
        while (mPos < n && (at(mPos) <= 32 || at(mPos) == ';'))
        {
            // The separator is not consumed, so further calls without crossLines keep returning
            // false until one with crossLines steps over it.
            if (!crossLines && (at(mPos) == '\n' || at(mPos) == ';'))
                return false;
            if (at(mPos) == '\n')
                ++mLine;
            ++mPos;
        }
        if (mPos >= n)
            return false;
        if (at(mPos) == '#' || (at(mPos) == '/' && mPos + 1 < n && at(mPos + 1) == '/'))
        {
            while (mPos < n && at(mPos) != '\n')
                ++mPos;
            if (mPos < n)
            {
                ++mPos;
                ++mLine;
            }
            if (!crossLines)
                return false;
            continue;
        }
        if (at(mPos) == '/' && mPos + 1 < n && at(mPos + 1) == '*')
        {
            mPos += 2;
            while (mPos < n && !(at(mPos) == '*' && mPos + 1 < n && at(mPos + 1) == '/'))
            {
                if (at(mPos) == '\n')
                    ++mLine;
                ++mPos;
            }
            mPos = mPos < n ? mPos + 2 : n;
            continue;
        }
        break;
    }
    // Cleared only once a token is found: after a false return Token still gives the previous one.
    // An empty pair of quotes gives an empty token and true.
    mToken.clear();
    if (at(mPos) == '"')
    {
        ++mPos;
        while (mPos < n && at(mPos) != '"')
        {
            if (at(mPos) == '\n')
                ++mLine;
            mToken.push_back(mData[mPos++]);
        }
        if (mPos < n)
            ++mPos;
        return true;
    }
    if (at(mPos) == '{' || at(mPos) == '}')
    {
        mToken.push_back(mData[mPos++]);
        return true;
    }
    while (mPos < n && at(mPos) > 32 && at(mPos) != ';' && at(mPos) != '{' && at(mPos) != '}')
        mToken.push_back(mData[mPos++]);
    return true;
}

bool CConsoleParser::Expect(const char* word)
{
    if (mToken == word)
        return true;
    if (!mFileName.empty())
        LibPrint(gConsole, "%s (line %d) : Expected \"%s\" but found \"%s\".", mFileName.c_str(), mLine, word,
                 mToken.c_str());
    else
        LibPrint(gConsole, "Line %d : Expected \"%s\" but found \"%s\".", mLine, word, mToken.c_str());
    return false;
}

void CConsoleParser::Reset()
{
    mData.clear();
    mFileName.clear();
    mPos = 0;
    mLine = 1;
    mToken.clear();
}

void CConsoleParser::Close()
{
    Reset();
    mToken.shrink_to_fit();
}
}
