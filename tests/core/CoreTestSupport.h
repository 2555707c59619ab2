#pragma once
#include "core/DebugStream.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

// Everything written to the debug stream since the last call.
inline std::string TakeDebugText()
{
    return CORE::DrainDebugStream();
}

// Updates an object manager until its current level has loaded, for about
// two seconds at the most; true when the level is in.
template <class TManager>
bool PumpUntilLevelLoaded(TManager* manager)
{
    for (int i = 0; i < 2000 && !(manager->mCurrentLevel && manager->mCurrentLevel->IsLoaded()); ++i)
    {
        manager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return manager->mCurrentLevel && manager->mCurrentLevel->IsLoaded();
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
