/*
 * Writes to the path plus ".tmp" and renames last, so the path is not touched until the new
 * contents are written.
 */
#include "platform/base/FileReplace.h"

#include <cstdio>

namespace PLATFORM
{
bool ReplaceFileContents(const std::string& path, const std::string& contents)
{
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
    // Buffered data may fail only at flush or close, so both results count. Both run even after a
    // short write.
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
}
