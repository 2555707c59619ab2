#pragma once
#include <cstddef>
#include <string>

namespace NETWORK
{
// Text that came from a peer loses its control characters before anyone
// prints or lists it.
inline std::string Printable(const unsigned char* bytes, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] >= 32 && bytes[i] != 127)
            out.push_back(static_cast<char>(bytes[i]));
    return out;
}

inline std::string Printable(const std::string& text)
{
    return Printable(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}
}
