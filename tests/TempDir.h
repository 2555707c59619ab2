#pragma once
// The tests' temporary folder: a fresh directory under the system's
// temporary folder, named for the test and the process (so parallel test
// programs never share one), made the working directory while it lives and
// removed with everything in it afterwards. The game reads its data relative
// to the working directory, so a test writes its files here as the game
// would find them.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <unistd.h>

class CScopedTempDir
{
public:
    // `subfolders` (relative paths) are made inside it, e.g. "data/console".
    explicit CScopedTempDir(const std::string& tag, std::initializer_list<const char*> subfolders = {})
    {
        static int counter = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("tt_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
        std::filesystem::create_directories(mPath);
        for (const char* folder : subfolders)
            std::filesystem::create_directories(mPath / folder);
        mOld = std::filesystem::current_path();
        std::filesystem::current_path(mPath);
    }
    ~CScopedTempDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(mOld, ignored);
        std::filesystem::remove_all(mPath, ignored);
    }
    CScopedTempDir(const CScopedTempDir&) = delete;
    CScopedTempDir& operator=(const CScopedTempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath, mOld;
};
