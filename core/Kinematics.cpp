/*
 * Turns the text after a command word into floats.
 */
#include "core/Kinematics.h"

#include <sstream>

bool ReadCommandNumbers(const std::string& line, float* out, int count)
{
    const size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return false;
    std::istringstream in(line.substr(blank + 1));
    // Gathered here first, since a later number may be missing; count must not exceed 4.
    float values[4];
    for (int i = 0; i < count; ++i)
        if (!(in >> values[i]))
            return false;
    for (int i = 0; i < count; ++i)
        out[i] = values[i];
    return true;
}
