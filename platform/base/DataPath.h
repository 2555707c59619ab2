#pragma once
#include <string>

namespace PLATFORM
{
// Every data path of the game goes through here. '\\' becomes '/'; the exact
// path is tried first, then each component is matched case-insensitively
// against the directory, so "Data/..." and "data/..." name one tree.
// Returns the path as it exists on disk, or the normalised path when no
// match exists (so a file can be created under it).
std::string ResolveDataPath(const std::string& path);

// The same with '\\' turned into '/', nothing else.
std::string NormaliseSeparators(const std::string& path);

// The path up to and including its last separator ('/' or '\\'), for names
// that are relative to a file's folder; "" when it has none.
std::string FolderOf(const std::string& path);

// True when the resolved path names an existing regular file.
bool DataFileExists(const std::string& path);

// Reads a whole data file (the path goes through ResolveDataPath). False,
// with `bytes` empty, when the path names no regular file (a directory
// opens like a file but cannot be read) or when reading fails part way.
bool ReadDataFile(const std::string& path, std::string& bytes);

// Directory of the running executable ("" when it cannot be found).
std::string ExecutableDirectory();
}
