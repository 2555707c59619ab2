// Console commands on the objects of a running race, in a window: the game
// (its window under the X server of DISPLAY) has loaded "Test Track", and
// each line of an input is typed as the console's `cmd` line
//   cmd <line>        e.g. cmd "Test Track/Game World/Red Car" flag "Team" 1e30
// on the race's objects and the engines beside it; then a few frames run and
// are drawn, so that what a command changed is updated and drawn. Each input
// has a fresh track, left for an empty level after it, and the engines'
// names, states and wireframe mode are put back, so a finding replays alone.
//
// The game may host or join a session by a command on its network, so the
// target runs only in a network namespace of its own (it stops at once when
// the machine's interfaces are in sight). The lines reach the level's
// objects and the engines themselves; the network, the level list, the
// manager and what the engines hold (their resources and the physics
// bodies) are the harness's own: a renamed or deleted level template or
// texture would change every later input.
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "console/ConsoleLibrary.h"
#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "platform/MessageBox.h"
#include "render/GraphicsEngine.h"
#include "platform/base/LineReader.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LevelFuzzSupport.h"

#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

namespace
{
constexpr const char* Level = "Test Track";
constexpr int MaxLines = 8;
constexpr int FramesDrawn = 3;

// Only the loopback interface: a namespace of this process's own. (The
// list of this namespace's interfaces: /sys may show the machine's.)
bool InOwnNetworkNamespace()
{
    std::ifstream devices("/proc/net/dev");
    std::string line;
    int interfaces = 0;
    for (int row = 0; std::getline(devices, line); ++row)
    {
        const std::size_t colon = line.find(':');
        if (row < 2 || colon == std::string::npos)
            continue; // the two heading rows
        const std::size_t start = line.find_first_not_of(' ');
        if (line.substr(start, colon - start) != "lo")
            return false;
        ++interfaces;
    }
    return interfaces > 0;
}

void WriteSetup()
{
    std::ifstream in("data/setup.dat");
    std::ofstream out("fuzz_setup.dat");
    std::string line;
    while (std::getline(in, line))
        out << (line.rfind("FIRST LEVEL:", 0) == 0 ? std::string("FIRST LEVEL: [") + Level + "]" : line) << '\n';
}

// What a command outside the level may change, kept to be put back.
struct SKept
{
    std::string name;
    std::uint8_t state;
    std::map<std::string, float> flags;
};

class CWindowedRace
{
public:
    CWindowedRace()
    {
        if (!InOwnNetworkNamespace())
        {
            std::fprintf(stderr, "fuzz: run this target in a network namespace of its own (unshare -rn)\n");
            std::exit(1);
        }
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        WriteSetup();
        PLATFORM::SetMessageBoxSink([](const std::string&, const std::string&) {});
        mManager = new CObjectManager("fuzz_setup.dat");
        if (!mManager->mGraphics)
        {
            std::fprintf(stderr, "fuzz: no window (is DISPLAY set?)\n");
            std::exit(1);
        }
        FUZZ::WaitForLevel(*mManager);
        FUZZ::AddEmptyLevel(*mManager);
        FUZZ::SwitchAndWait(*mManager, FUZZ::EmptyLevel);
        for (CBaseObject* engine : Engines())
            if (engine)
                mKept[engine] = {engine->mName, engine->mState, engine->mFlags};
        mGraphics = dynamic_cast<GRAPHICS::CGraphicsEngine*>(mManager->mGraphics);
        if (mGraphics)
            mWireframe = {mGraphics->mWireframeFront, mGraphics->mWireframeBack};
    }
    ~CWindowedRace() { delete mManager; }
    CWindowedRace(const CWindowedRace&) = delete;
    CWindowedRace& operator=(const CWindowedRace&) = delete;

    void Play(const std::vector<std::string>& lines)
    {
        FUZZ::CPooledObjectsBalance balance;
        FUZZ::SwitchAndWait(*mManager, Level);
        for (const std::string& line : lines)
            if (InReach(line))
                CONSOLE::gConsoleCommands->ExecuteLine("cmd " + line);
        for (int i = 0; i < FramesDrawn && CObjectManager::sManager == mManager; ++i)
            mManager->Update();
        Restore();
    }

private:
    std::vector<CBaseObject*> Engines() const
    {
        return {mManager->mInput, mManager->mGraphics, mManager->mPhysics, mManager->mSound, mManager->mConsole};
    }

    // A line whose object is the level's or an engine (the rest of the tree
    // is the harness's own, see above). A '$' would expand a variable after
    // this check, a ';' or '|' start a line of another command.
    bool InReach(const std::string& line) const
    {
        if (line.find_first_of("$;|") != std::string::npos)
            return false;
        std::string path;
        if (!QuotedArgument(line, path) || path.empty())
            return true; // the command's own refusal
        CBaseObject* object = CONSOLE::CConsole::FindByPath(mManager, path);
        for (CBaseObject* o = object; o; o = o->mParent)
            if (o == mManager->mCurrentLevel)
                return true;
        for (CBaseObject* engine : Engines())
            if (object == engine)
                return true;
        return object == nullptr;
    }

    void Restore()
    {
        mManager->mQuit = false;
        mManager->mSwitchPending = false;
        mManager->mName = "System";
        for (auto& [object, kept] : mKept)
        {
            object->mName = kept.name;
            object->mState = kept.state;
            object->mFlags = kept.flags;
        }
        if (mGraphics)
            std::tie(mGraphics->mWireframeFront, mGraphics->mWireframeBack) = mWireframe;
        FUZZ::SwitchAndWait(*mManager, FUZZ::EmptyLevel);
        FUZZ::DrainDebugText();
    }

    CObjectManager* mManager = nullptr;
    GRAPHICS::CGraphicsEngine* mGraphics = nullptr;
    std::pair<bool, bool> mWireframe;
    std::map<CBaseObject*, SKept> mKept;
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CWindowedRace& race = FUZZ::TheGame<CWindowedRace>();
    std::istringstream in(FUZZ::Text(data, size));
    std::vector<std::string> lines;
    std::string line;
    while (static_cast<int>(lines.size()) < MaxLines && PLATFORM::ReadLine(in, line))
        lines.push_back(line);
    race.Play(lines);
    return 0;
}
