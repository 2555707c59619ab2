#pragma once
#include "core/DebugStream.h"

#include <filesystem>
#include <string>
#include <unistd.h>

// Everything written to the debug stream since the last call.
inline std::string TakeDebugText()
{
    return CORE::DrainDebugStream();
}

// A temporary directory that is the working directory while the test runs.
class CScopedTempDir
{
public:
    explicit CScopedTempDir(const std::string& tag)
    {
        static int counter = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("tt_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(mPath);
        mOld = std::filesystem::current_path();
        std::filesystem::current_path(mPath);
    }
    ~CScopedTempDir()
    {
        std::filesystem::current_path(mOld);
        std::filesystem::remove_all(mPath);
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath, mOld;
};
