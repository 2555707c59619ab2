#pragma once
#include "core/DebugStream.h"
#include "tests/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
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

// Replaces every match of `pattern` in a text file by `replacement`.
inline void ReplaceInFile(const std::filesystem::path& path, const std::string& pattern,
                          const std::string& replacement)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::ofstream(path) << std::regex_replace(text.str(), std::regex(pattern), replacement);
}

#ifdef TT_RUNTIME_DIR
// A copy of the game's runtime tree in `to` that starts at `firstLevel`.
inline void CopyRuntimeTree(const std::filesystem::path& to, const std::string& firstLevel)
{
    std::filesystem::copy(TT_RUNTIME_DIR, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ReplaceInFile(to / "data/setup.dat", "FIRST LEVEL: \\[[^\\]]*\\]", "FIRST LEVEL: [" + firstLevel + "]");
}
#endif
