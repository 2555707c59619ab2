#pragma once
#include <istream>
#include <string>

namespace PLATFORM
{
// std::getline that also drops a trailing '\r', so files written with CRLF
// line ends read as they were meant.
bool ReadLine(std::istream& in, std::string& line);

// Drops one trailing '\r' from a line already read.
void StripCarriageReturn(std::string& line);
}
