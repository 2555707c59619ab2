#include "core/DebugStream.h"

namespace CORE
{
std::stringstream& DebugStream()
{
    // Deliberately never destroyed: pools report leaks into it at exit.
    static std::stringstream* stream = new std::stringstream();
    return *stream;
}

std::string DrainDebugStream()
{
    std::stringstream& s = DebugStream();
    s.clear();
    std::string all = s.str();
    std::streamoff pos = s.tellg();
    std::string unread = (pos >= 0 && static_cast<size_t>(pos) <= all.size()) ? all.substr(static_cast<size_t>(pos)) : all;
    s.str(std::string());
    s.clear();
    return unread;
}

void ResetDebugStreamIfDrained()
{
    std::stringstream& s = DebugStream();
    if (s.bad())
    {
        s.str(std::string());
        s.clear();
        return;
    }
    s.clear();
    std::streamoff pos = s.tellg();
    if (pos < 0 || static_cast<size_t>(pos) >= s.str().size())
    {
        s.str(std::string());
        s.clear();
    }
}
}
