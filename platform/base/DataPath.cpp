/*
 * Turns data paths with either separator and differing letter case into paths that exist on disk,
 * and tests or reads the files they name. ResolveDataPath tries the path as written, then walks it
 * part by part, scanning a directory only where a part is not found as spelled. DataFileExists and
 * ReadDataFile resolve their path this way before they look at the file.
 */
#include "platform/base/DataPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <strings.h>
#include <vector>

namespace PLATFORM
{
namespace
{
bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Keeps empty parts: "/a//b" gives "", "a", "", "b". ResolveDataPath skips them.
std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path)
    {
        if (c == '/')
        {
            parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    parts.push_back(current);
    return parts;
}

// Folds only A to Z, so the result does not depend on the locale and other bytes, such as those of
// UTF-8 letters, must match exactly.
bool EqualsIgnoringAsciiCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Both must end together, or "data" would match "data2".
    return i == a.size() && b[i] == 0;
}

// Finds the entry of directory `dir` whose name matches `name` ignoring case.
bool FindEntry(const std::string& dir, const std::string& name, std::string& found)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (dirent* e = ::readdir(d))
    {
        // When several entries differ only in case, the first one readdir returns wins, and that
        // order is not sorted.
        if (EqualsIgnoringAsciiCase(name, e->d_name))
        {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NormaliseSeparators(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ResolveDataPath(const std::string& path)
{
    const std::string normal = NormaliseSeparators(path);
    if (normal.empty() || Exists(normal))
        return normal;

    std::vector<std::string> parts = Split(normal);
    // From here on resolved is either empty or ends in '/', so a part can be appended directly. If
    // only data/maps exists, "Data/Maps/" goes from "" to "data/" to "data/maps/".
    std::string resolved = normal[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const std::string& part = parts[i];
        if (part.empty())
            continue;
        // With a trailing slash the final part is empty, so the last named part is not "last" and
        // keeps its slash.
        const bool last = i + 1 == parts.size();
        std::string candidate = resolved + part;
        std::string entry;
        if (!Exists(candidate))
        {
            if (part != "." && part != ".." && FindEntry(resolved, part, entry))
                candidate = resolved + entry;
            else
            {
                // No such entry: keep the rest as given so a new file can be made.
                for (size_t j = i + 1; j < parts.size(); ++j)
                    candidate += "/" + parts[j];
                // Parts already matched keep their spelling on disk: "Data/New/x.txt" becomes
                // "data/New/x.txt" when only data exists.
                return candidate;
            }
        }
        resolved = last ? candidate : candidate + "/";
    }
    return resolved;
}

bool DataFileExists(const std::string& path)
{
    struct stat st;
    const std::string p = ResolveDataPath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadDataFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(ResolveDataPath(path).c_str(), "rb");
    if (!file)
        return false;
    struct stat st;
    // Checks the open file and not the path, so the test and the reads concern the same file.
    bool ok = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    char chunk[65536];
    while (ok)
    {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, got);
        // A short read means either the end of the file or an error, and only ferror tells them
        // apart. An empty file succeeds with no bytes.
        if (got < sizeof chunk)
            ok = !std::ferror(file);
        if (got < sizeof chunk)
            break;
    }
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

std::string ExecutableDirectory()
{
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return "";
    // readlink adds no terminating zero, so the length must come from its return value.
    std::string exe(buffer.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}
}
