// The layering of the source folders: a folder includes only folders below
// its own layer, the core and the engines below it stay free of the window,
// GL and sound packages, and the programs reach only what they may. The
// order is written here once; ARCHITECTURE.md describes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Lowest first; folders of one layer do not include each other.
const std::vector<std::vector<std::string>> kLayers = {
    {"platform"},
    {"core"},
    {"physics", "sound", "input", "neural"},
    {"render"},
    {"gameplay"},
    {"ai", "ui", "net", "console"},
    {"program"},
};

// Pairs kept apart although the order would allow them: drawing reads a
// body's radius and orientation through the core's seams.
const std::set<std::pair<std::string, std::string>> kKeptApart = {{"render", "physics"}};

// Programs beside the game and the only folders each may include.
const std::map<std::string, std::set<std::string>> kPrograms = {
    {"trainer", {"neural", "platform"}},
    // Asset generators stand apart from the game.
    {"tools", {"platform"}},
};

// Tests and benchmarks reach into every layer to check it, and the build's
// own helpers and the authored data are not code of the game: outside the rule.
const std::set<std::string> kOutside = {"tests", "bench", "cmake", "data", "scripts"};

// System headers a folder must not include (prefix of the <...> name).
const std::map<std::string, std::vector<std::string>> kNoSystem = {
    {"core", {"GL/", "SDL", "AL/", "IL/"}},
    {"physics", {"GL/", "SDL", "AL/", "IL/"}},
    {"neural", {"GL/", "SDL", "AL/", "IL/"}},
};

int LayerOf(const std::string& folder)
{
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (std::find(kLayers[i].begin(), kLayers[i].end(), folder) != kLayers[i].end())
            return static_cast<int>(i);
    return -1;
}

bool Known(const std::string& folder)
{
    return LayerOf(folder) >= 0 || kPrograms.count(folder) || kOutside.count(folder);
}

// Why `folder` may not include `target` ("folder/..."), or empty when it may.
std::string FolderRule(const std::string& folder, const std::string& target)
{
    if (folder == target || kOutside.count(folder))
        return {};
    if (auto p = kPrograms.find(folder); p != kPrograms.end())
        return p->second.count(target) ? std::string() : folder + " may not use " + target;
    const int mine = LayerOf(folder), theirs = LayerOf(target);
    if (mine < 0)
        return "folder " + folder + " has no layer";
    if (theirs < 0)
        return target + " is not a layer of the game";
    if (theirs >= mine)
        return target + " is not below " + folder;
    if (kKeptApart.count({folder, target}))
        return folder + " is kept apart from " + target;
    return {};
}

// The include lines of one file that break the rules, each with its reason.
std::vector<std::string> Violations(const std::string& folder, const std::string& text)
{
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include))
            continue;
        const std::string name = m[2];
        std::string why;
        if (m[1] == "\"")
        {
            const std::size_t slash = name.find('/');
            if (slash != std::string::npos)
                why = FolderRule(folder, name.substr(0, slash));
        }
        else if (auto s = kNoSystem.find(folder); s != kNoSystem.end())
        {
            for (const std::string& prefix : s->second)
                if (name.rfind(prefix, 0) == 0)
                    why = folder + " may not include <" + name + ">";
        }
        if (!why.empty())
            out.push_back(std::to_string(number) + ": " + line + " (" + why + ")");
    }
    return out;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsSource(const fs::path& p)
{
    const std::string e = p.extension().string();
    return e == ".cpp" || e == ".h" || e == ".hpp" || e == ".cc" || e == ".inl";
}
}

TEST(Layers, TheRuleCatchesWhatItMust)
{
    struct SCase
    {
        const char* folder;
        const char* line;
        bool allowed;
    };
    const SCase cases[] = {
        {"core", "#include \"core/BaseObject.h\"", true},
        {"core", "#include \"platform/base/DataPath.h\"", true},
        {"core", "#include \"render/GraphicsEngine.h\"", false},
        {"core", "#include \"gameplay/Behavior.h\"", false},
        {"core", "#include <GL/gl.h>", false},
        {"core", "#include <vector>", true},
        {"physics", "  #  include \"render/HeightMap.h\"", false},
        {"physics", "#include \"sound/SoundEngine.h\"", false}, // same layer
        {"render", "#include \"physics/RigidBody.h\"", false},  // kept apart
        {"render", "#include \"sound/SoundEngine.h\"", true},
        {"render", "#include <GL/glew.h>", true},
        {"sound", "#include \"render/Camera.h\"", false},
        {"gameplay", "#include \"render/HeightMap.h\"", true},
        {"console", "#include \"sound/SoundEngine.h\"", true},
        {"console", "#include \"net/Network.h\"", false},
        {"program", "#include \"console/CoreLinks.h\"", true},
        {"ai", "#include \"program/EngineWiring.h\"", false},
        {"trainer", "#include \"neural/NeuralNetwork.h\"", true},
        {"trainer", "#include \"core/BaseObject.h\"", false},
        {"tools", "#include \"platform/base/ByteReader.h\"", true},
        {"tools", "#include \"render/Texture.h\"", false},
        {"tests", "#include \"program/EngineWiring.h\"", true},
        {"core", "#include \"tests/core/CoreTestSupport.h\"", false},
        {"game", "#include \"core/BaseObject.h\"", false}, // a folder without a layer
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Violations(c.folder, c.line).empty(), c.allowed) << c.folder << ": " << c.line;
}

TEST(Layers, EveryFolderIncludesOnlyWhatItsLayerMay)
{
    const fs::path root = TT_SOURCE_DIR;
    const fs::path binary = fs::weakly_canonical(TT_BINARY_DIR);
    std::vector<std::string> broken;
    int checked = 0;
    for (const fs::directory_entry& top : fs::directory_iterator(root))
    {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || folder.empty() || folder[0] == '.' ||
            fs::weakly_canonical(top.path()) == binary || folder.rfind("build", 0) == 0)
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path()))
        {
            if (!e.is_regular_file() || !IsSource(e.path()))
                continue;
            if (!Known(folder))
            {
                broken.push_back(folder + ": a source folder without a layer");
                break;
            }
            ++checked;
            for (const std::string& v : Violations(folder, ReadAll(e.path())))
                broken.push_back(fs::relative(e.path(), root).string() + ":" + v);
        }
    }
    EXPECT_GT(checked, 100) << "the source tree was not found under " << root;
    std::string report;
    for (const std::string& b : broken)
        report += b + "\n";
    EXPECT_TRUE(broken.empty()) << report;
}
