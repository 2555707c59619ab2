#include "core/ObjectFile.h"

#include "platform/base/DataPath.h"
#include "platform/Thread.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace MANAGER
{
namespace
{
struct STag
{
    TObjectFactory factory;
    bool needsGL;
};

// A function-local static is built on first use, so tags can be registered during static
// initialisation, whatever the order of the source files.
std::mutex& TagMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, STag>& Tags()
{
    static std::map<std::string, STag> tags;
    return tags;
}

// Installed at start-up, before the first file is read.
std::vector<TTagRegistration>& InstalledRegistrations()
{
    static std::vector<TTagRegistration> registrations;
    return registrations;
}

// Threads that load at the same time wait here until the first has finished registering, so none
// of them looks up a tag in a half-filled table.
void RegisterAllTagsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterCoreObjectTags();
        for (TTagRegistration registration : InstalledRegistrations())
            if (registration)
                registration();
    });
}

}

// Replaces the whole list and takes no lock. A list installed after the first load has no effect,
// because the registrations run once.
void InstallObjectTagRegistrations(const std::vector<TTagRegistration>& registrations)
{
    InstalledRegistrations() = registrations;
}

namespace
{
// Copies the entry out, so the lock is released before the factory runs and builds its object.
bool FindTag(const std::string& tag, STag& out)
{
    std::lock_guard<std::mutex> lock(TagMutex());
    auto it = Tags().find(tag);
    if (it == Tags().end())
        return false;
    out = it->second;
    return true;
}

// Files open at once in one load, the outermost included: deeper than this
// is a chain no level needs, and each step costs the reading thread stack.
constexpr size_t MAX_NESTED_FILES = 16;

std::string CanonicalPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

class CLoader
{
public:
    CBaseObject* LoadFile(const std::string& path)
    {
        const std::string resolved = PLATFORM::ResolveDataPath(path);
        const std::string key = CanonicalPath(resolved);
        if (mOpenFiles.count(key))
        {
            DebugLine("Object file \"" + path + "\" is already being read: it includes itself and is not read again.");
            return nullptr;
        }
        if (mOpenFiles.size() >= MAX_NESTED_FILES)
        {
            DebugLine("Object file \"" + path + "\" is nested too deeply (more than " +
                      std::to_string(MAX_NESTED_FILES) + " files); it is not read.");
            return nullptr;
        }
        std::ifstream in(resolved);
        if (!in)
        {
            DebugLine("Object file \"" + path + "\" cannot be read.");
            return nullptr;
        }
        mOpenFiles.insert(key);
        CBaseObject* result = Load(in);
        mOpenFiles.erase(key);
        return result;
    }

    // The stack holds the open ancestors with depths strictly rising. For blocks at depths 0, 3
    // and 1, the second goes under the first; the third pops the second and also goes under the
    // first.
    CBaseObject* Load(std::istream& in)
    {
        struct SLevel
        {
            int depth;
            CBaseObject* obj;
        };
        std::vector<SLevel> stack;
        CBaseObject* result = nullptr;
        int depth;
        while (FindBlock(in, depth))
        {
            CBaseObject* obj = ReadBlock(in);
            if (!obj)
                continue;
            // Attach to the nearest earlier block with a smaller depth, so
            // indentation that jumps by several tabs still builds a tree.
            while (!stack.empty() && stack.back().depth >= depth)
                stack.pop_back();
            if (stack.empty())
            {
                if (!result)
                    result = obj;
                else
                    result->LinkBack(obj);
            }
            else
                stack.back().obj->LinkNewChildren(obj);
            // An include can return several siblings; deeper blocks that follow it go under the
            // last of them.
            stack.push_back({depth, obj->LastSibling()});
        }
        return result;
    }

private:
    // Finds the next "[" and reports the tabs counted since the line break.
    static bool FindBlock(std::istream& in, int& depth)
    {
        depth = 0;
        int c;
        while ((c = in.get()) != EOF)
        {
            if (c == '\n')
                depth = 0;
            else if (c == '\t')
                ++depth;
            else if (c == '[')
            {
                in.unget();
                return true;
            }
        }
        return false;
    }

    CBaseObject* ReadBlock(std::istream& in)
    {
        const std::streampos start = in.tellg();
        char opening[4] = {};
        in.read(opening, 4);
        if (in.gcount() < 4)
            return nullptr;
        const std::string tag(opening + 1, 3);
        if (tag == "FIL")
            return ReadInclude(in);
        STag entry;
        if (!FindTag(tag, entry))
        {
            // Unknown tag: the search for the next block goes on inside it.
            in.clear();
            // Steps one character past this "[", or the search would find the same block forever.
            in.seekg(start + std::streamoff(1));
            return nullptr;
        }
        if (entry.needsGL && !PLATFORM::IsMainThread())
        {
            DebugLine("Object file block \"" + tag + "\" needs the graphics context and was not loaded here.");
            SkipBlock(in);
            return nullptr;
        }
        // Back to the "[", because the factory expects the whole block. The clear comes first
        // since a seek fails on a stream whose fail bit is set.
        in.clear();
        in.seekg(start);
        return entry.factory(in);
    }

    CBaseObject* ReadInclude(std::istream& in)
    {
        // A path cut short by the end of the file is still tried.
        std::string path;
        if (ReadDelimited(in, '"', '"', path))
        {
            int c;
            while ((c = in.get()) != EOF && c != ']')
            {
            }
        }
        if (path.empty())
            return nullptr;
        return LoadFile(path);
    }

    // Skips a whole block with its nested blocks.
    static void SkipBlock(std::istream& in)
    {
        // Starts at 1 because the block's own "[" was already read with its tag.
        int nesting = 1;
        int c;
        while (nesting > 0 && (c = in.get()) != EOF)
        {
            if (c == '[')
                ++nesting;
            else if (c == ']')
                --nesting;
        }
    }

    std::set<std::string> mOpenFiles;
};

// The load running on this thread. A class that reads a file of its own
// while its block is read (the game world's cameras) loads it through the
// same loader, so one guard sees every file of the nesting.
thread_local CLoader* tActiveLoader = nullptr;

class CActiveLoader
{
public:
    CActiveLoader() : mOuter(tActiveLoader == nullptr)
    {
        if (mOuter)
            tActiveLoader = &mLoader;
    }
    ~CActiveLoader()
    {
        if (mOuter)
            tActiveLoader = nullptr;
    }
    CActiveLoader(const CActiveLoader&) = delete;
    CActiveLoader& operator=(const CActiveLoader&) = delete;
    CLoader& Loader() { return *tActiveLoader; }

private:
    CLoader mLoader;
    bool mOuter;
};
}

// Registering a tag again replaces its earlier factory.
void RegisterObjectTag(const std::string& tag, TObjectFactory factory, bool needsGL)
{
    std::lock_guard<std::mutex> lock(TagMutex());
    Tags()[tag] = STag{factory, needsGL};
}

CBaseObject* LoadObjectFile(const std::string& path)
{
    RegisterAllTagsOnce();
    CActiveLoader active;
    return active.Loader().LoadFile(path);
}

CBaseObject* LoadObjectText(std::istream& in)
{
    RegisterAllTagsOnce();
    CActiveLoader active;
    return active.Loader().Load(in);
}
}
