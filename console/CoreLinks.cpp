// The core's calls into the console (declared by the core's engine seam,
// installed through core/EngineTable.h).
#include "console/CoreLinks.h"

#include "console/Console.h"
#include "console/ConsoleLibrary.h"
#include "core/EngineTable.h"
#include "core/ObjectManager.h"
#include "sound/SoundEngine.h"

namespace CONSOLE
{
namespace
{
// The cast gives null when the manager holds no console or an object of another class, so callers
// must test the result.
CConsole* Console()
{
    return CObjectManager::sManager ? dynamic_cast<CConsole*>(CObjectManager::sManager->mConsole) : nullptr;
}

// The console's beep is the sound engine's click, or nothing without sound.
void ConsoleBeep()
{
    if (SOUND::CSoundEngine::Instance)
        SOUND::CSoundEngine::Instance->PlayClick();
}

class CConsoleCoreLinks final : public CORE::IConsoleLinks
{
public:
    CBaseObject* Create(int width, int height) override
    {
        // Installed before the console is constructed, so the handler is already in place while
        // the constructor runs. The new object is not kept here; the caller receives it.
        SetBeepHandler(&ConsoleBeep);
        return new CConsole(width, height);
    }

    bool VirtualKey(unsigned char code, int x, int y) override { return CConsole::VirtualKey(code, x, y); }
    bool Keyboard(unsigned char character, int x, int y) override { return CConsole::Keyboard(character, x, y); }
    void MouseMove(int x, int y) override { CConsole::MouseMove(x, y); }
    bool TakesKeyboard() override { return CConsole::TakesKeyboard(); }
    void MouseButton(PLATFORM::UINT message, int x, int y) override { CConsole::MouseButton(message, x, y); }

    void Resize(int width, int height) override
    {
        // The other calls go to static methods, but this one needs the object itself, and a size
        // change without a console is ignored.
        if (CConsole* console = Console())
            console->ResizeWindow(width, height);
    }
};
}

CORE::IConsoleLinks& CoreLinks()
{
    // Made on the first call, so it can be asked for during static initialisation; later calls
    // return the same object.
    static CConsoleCoreLinks links;
    return links;
}
}
