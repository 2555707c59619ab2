/*
 * Reads lines ending in LF or CRLF, removing at most one carriage return from each.
 */
#include "platform/base/LineReader.h"

namespace PLATFORM
{
void StripCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    StripCarriageReturn(line);
    return true;
}
}
