#include "core/BaseObject.h"
#include "core/EngineLinks.h"
#include "core/GameTimer.h"
#include "core/ObjectManager.h"
#include "platform/DisplayConnection.h"
#include "platform/base/DataPath.h"
#include "platform/base/FramePacer.h"
#include "program/EngineWiring.h"

#include <unistd.h>

#include <iostream>

namespace
{
// Builds the object manager from the settings; false (and the manager gone)
// when it has no window to run in, the failure having been reported.
bool StartManager(const std::string& setup)
{
    new CObjectManager(setup);
    if (!MANAGER::ENGINES::GraphicsFailed())
        return true;
    delete CObjectManager::sManager;
    return false;
}
}

// The game's entry: finds the runtime data tree beside the executable, makes
// it the working directory, then runs turns of the object manager until it
// is told to quit (and never while a level is loading), none shorter than
// the shortest frame the game's physics allows.
int main()
{
    PROGRAM::WireEngines();
    const std::string home = PLATFORM::ExecutableDirectory();
    if (!home.empty() && ::chdir(home.c_str()) != 0)
        std::cerr << "Tintrace: cannot enter the data directory " << home << std::endl;

    if (!StartManager("data/setup.dat"))
        return 1;
    DebugLine("----");
    PLATFORM::CFramePacer pacer(TIMER::CGameTimer::MIN_FRAME_TIME);
    while (CObjectManager* manager = CObjectManager::sManager)
    {
        if (!manager->KeepRunning())
            break;
        pacer.Pace();
        manager->Update();
        if (CObjectManager::sManager == manager && manager->ReloadRequested() && !manager->mLoading)
        {
            // A reload rebuilds everything, window included, from the same settings.
            const std::string setup = manager->SetupFile();
            CObjectManager::Reloading_Game = true;
            delete manager;
            // No new window on a display that went away meanwhile.
            if (PLATFORM::DisplayConnectionLost())
                return 1;
            if (!StartManager(setup))
                return 1;
        }
    }
    DebugLine("----");
    delete CObjectManager::sManager;
    // The shutdown ran in full, but a game whose display went away did not
    // end by choice.
    return PLATFORM::DisplayConnectionLost() ? 1 : 0;
}
