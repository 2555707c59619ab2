// Whole race levels through the game's own level switch: the object manager
// of the game (headless) has loaded its level list once, and each input
// replaces some of the files that "Test Track" or "Hairpin Track" is made of
// (their templates, the shared objects, second objects and cameras files,
// the racing line), then the level is switched to, read on the loader
// thread, taken in by the main thread and run for a few frames. The files
// name further files ("FIL" includes, the cameras file, height maps,
// models, the racing line), so nesting and cycles go through the real
// loader. Every file is put back after an input and the level is left for
// an empty one, so a finding replays alone, and every pooled object the
// level took must have been given back.
//
// An input is text. Its first line names the level ("Hairpin Track", or the
// test track otherwise); then each line "=== <file>" starts the new text of
// that file, up to the next such line:
//   templates   the level's templates (test track or hairpin track)
//   objects     the objects file both tracks share
//   objects2    the second objects file
//   cameras     the cameras file the game world names
//   trackline   the racing line the objects name
#include "core/CurrentLevel.h"
#include "core/ObjectManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LevelFuzzSupport.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
struct SLevelFile
{
    const char* role;
    const char* path;
};
// The templates of the hairpin track include the test track's.
constexpr std::array<SLevelFile, 6> LevelFiles{{
    {"templates", "data/levels/track/templates.obt"},
    {"templates2", "data/levels/track2/templates.obt"},
    {"objects", "data/levels/track/objects.obt"},
    {"objects2", "data/levels/track/objects2.obt"},
    {"cameras", "data/levels/track/cameras.obt"},
    {"trackline", "data/ai/trackline.txt"},
}};
constexpr const char* SectionMark = "=== ";
constexpr int FramesRun = 3;

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::string& path, const std::string& text)
{
    FUZZ::WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The level and the new texts of its files, as an input gives them.
struct SLevelInput
{
    std::string level = "Test Track";
    std::map<std::string, std::string> files; // by path
};

const char* PathOfRole(const std::string& role, bool hairpin)
{
    const std::string wanted = role == "templates" && hairpin ? "templates2" : role;
    for (const SLevelFile& f : LevelFiles)
        if (wanted == f.role)
            return f.path;
    return nullptr;
}

SLevelInput ParseInput(const std::string& text)
{
    SLevelInput input;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const bool hairpin = line.find("Hairpin Track") != std::string::npos;
    if (hairpin)
        input.level = "Hairpin Track";
    std::string* current = nullptr;
    while (std::getline(in, line))
    {
        if (line.rfind(SectionMark, 0) == 0)
        {
            const char* path = PathOfRole(line.substr(std::char_traits<char>::length(SectionMark)), hairpin);
            current = path ? &input.files[path] : nullptr;
            if (current)
                current->clear();
            continue;
        }
        if (current)
            current->append(line).push_back('\n');
    }
    return input;
}

class CHeadlessGame
{
public:
    CHeadlessGame()
    {
        for (const SLevelFile& f : LevelFiles)
            mShipped[f.path] = ReadWhole(f.path);
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        // The first level (the title splash) is read like any other; let it in.
        FUZZ::WaitForLevel(*mManager);
        FUZZ::AddEmptyLevel(*mManager);
        FUZZ::SwitchAndWait(*mManager, FUZZ::EmptyLevel);
    }
    ~CHeadlessGame() { delete mManager; }
    CHeadlessGame(const CHeadlessGame&) = delete;
    CHeadlessGame& operator=(const CHeadlessGame&) = delete;

    void Play(const SLevelInput& input)
    {
        for (const auto& [path, text] : input.files)
            WriteWhole(path, text);
        {
            FUZZ::CPooledObjectsBalance balance;
            FUZZ::SwitchAndWait(*mManager, input.level);
            for (int i = 0; i < FramesRun; ++i)
                mManager->Update();
            // A switch the frames asked for (back to the menu, when the level
            // cannot run) is left undone: the empty level follows.
            mManager->mSwitchPending = false;
            mManager->mQuit = false;
            FUZZ::SwitchAndWait(*mManager, FUZZ::EmptyLevel);
        }
        for (const auto& entry : input.files)
            WriteWhole(entry.first, mShipped[entry.first]);
    }

private:
    std::map<std::string, std::string> mShipped;
    CObjectManager* mManager = nullptr;
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FUZZ::TheGame<CHeadlessGame>().Play(ParseInput(FUZZ::Text(data, size)));
    FUZZ::DrainDebugText();
    return 0;
}
