#pragma once
// What the libFuzzer targets share: the input as text or as a file on disk
// (for readers that take a path, as the game's do), work run off the main
// thread as the level loader runs it, a scratch working directory for
// readers that write, and a check that pooled objects are all given back.
#include "core/DebugStream.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FUZZ
{
inline std::string Text(const std::uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The files InputFile wrote (never destroyed: read at exit).
inline std::vector<std::string>* InputFileList()
{
    static auto* list = new std::vector<std::string>();
    return list;
}

inline std::filesystem::path TempRoot()
{
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Writes the bytes to a file (created or replaced); aborts when it cannot.
inline void WriteFile(const std::string& path, const std::uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

// Writes the input to this process's file with the given extension and
// answers its path; the files are removed at exit.
inline std::string InputFile(const std::uint8_t* data, size_t size, const std::string& extension)
{
    static const std::string stem = (TempRoot() / ("tt_fuzz_" + std::to_string(::getpid()))).string();
    static const bool removedAtExit = (std::atexit([] {
                                           std::error_code ignored;
                                           for (const std::string& path : *InputFileList())
                                               std::filesystem::remove(path, ignored);
                                       }),
                                       true);
    (void)removedAtExit;
    const std::string path = stem + extension;
    std::vector<std::string>& list = *InputFileList();
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
    WriteFile(path, data, size);
    return path;
}

// Runs the work on a thread other than the main one, as the level loader
// reads files. One thread serves every input: starting a thread for each
// would cost more than most inputs.
class CWorkerThread
{
public:
    static void Run(const std::function<void()>& work)
    {
        static CWorkerThread* worker = new CWorkerThread(); // lives to the end, never joined
        worker->Hand(work);
    }

private:
    CWorkerThread()
    {
        std::thread([this] { Serve(); }).detach();
    }
    void Hand(const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWork = &work;
        mWake.notify_all();
        mWake.wait(lock, [this] { return mWork == nullptr; });
    }
    void Serve()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;)
        {
            mWake.wait(lock, [this] { return mWork != nullptr; });
            (*mWork)();
            mWork = nullptr;
            mWake.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    const std::function<void()>* mWork = nullptr;
};

// A fresh directory that is the working directory from the first call on;
// Clean() empties it again, so what one input wrote cannot reach the next.
class CScratchDir
{
public:
    // `keep`: a copy of the data tree of the directory the run started in,
    // without the files of the extensions named in `skipped`.
    explicit CScratchDir(bool keep = false, std::initializer_list<const char*> skipped = {})
        : mPath(TempRoot() / ("tt_fuzz_dir_" + std::to_string(::getpid())))
    {
        namespace fs = std::filesystem;
        fs::create_directories(mPath);
        std::error_code ignored;
        if (keep)
            for (const auto& entry : fs::recursive_directory_iterator("data", ignored))
            {
                const std::string extension = entry.path().extension().string();
                bool skip = !entry.is_regular_file();
                for (const char* e : skipped)
                    skip = skip || extension == e;
                if (skip)
                    continue;
                fs::create_directories(mPath / entry.path().parent_path());
                fs::copy_file(entry.path(), mPath / entry.path(), ignored);
            }
        fs::current_path(mPath);
    }
    ~CScratchDir()
    {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(mPath, ignored);
    }
    void Clean() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(mPath, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    std::filesystem::path mPath;
};

// The one game a target plays for its whole run, made the first time it is
// asked for, in a copy of the data tree without sounds (a level names them,
// but no target listens). The copy, the game, its engines and their threads
// stay until the process ends.
template <class TGame>
TGame& TheGame()
{
    static const CScratchDir tree(true, {".wav", ".mp3", ".ogg"});
    static TGame game;
    return game;
}

// Aborts (a finding) when the pools hold more objects at the end of a scope
// than at its start: pooled objects stay reachable, so a leak checker never
// sees one that is lost.
class CPooledObjectsBalance
{
public:
    CPooledObjectsBalance() : mBefore(MEMORY::PooledObjectsInUse()) {}
    ~CPooledObjectsBalance()
    {
        const std::int64_t after = MEMORY::PooledObjectsInUse();
        if (after != mBefore)
        {
            std::fprintf(stderr, "fuzz: %lld pooled objects were not given back\n",
                         static_cast<long long>(after - mBefore));
            std::abort();
        }
    }

private:
    std::int64_t mBefore;
};

// The debug stream only grows until someone reads it.
inline void DrainDebugText()
{
    CORE::DrainDebugStream();
}
}
