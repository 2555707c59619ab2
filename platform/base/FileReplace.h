#pragma once
#include <string>

namespace PLATFORM
{
// Writes the contents to a temporary file beside the path and renames it
// over the path, so a failed write never leaves half a file. False (the old
// file untouched, the temporary removed) when any step fails.
bool ReplaceFileContents(const std::string& path, const std::string& contents);
}
