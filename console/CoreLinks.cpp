// The core's calls into the console (declared by the core's engine seam).
#include "console/Console.h"
#include "console/ConsoleLibrary.h"
#include "core/EngineLinks.h"
#include "core/ObjectManager.h"
#include "sound/SoundEngine.h"

namespace MANAGER::ENGINES
{
namespace
{
CONSOLE::CConsole* Console()
{
    return CObjectManager::sManager ? dynamic_cast<CONSOLE::CConsole*>(CObjectManager::sManager->mConsole) : nullptr;
}

// The console's beep is the sound engine's click, or nothing without sound.
void ConsoleBeep()
{
    if (SOUND::CSoundEngine::Instance)
        SOUND::CSoundEngine::Instance->PlayClick();
}
}

CBaseObject* CreateConsole(int width, int height)
{
    CONSOLE::SetBeepHandler(&ConsoleBeep);
    return new CONSOLE::CConsole(width, height);
}

bool ConsoleVirtualKey(unsigned char code, int x, int y) { return CONSOLE::CConsole::VirtualKey(code, x, y); }
bool ConsoleKeyboard(unsigned char character, int x, int y) { return CONSOLE::CConsole::Keyboard(character, x, y); }
void ConsoleMouseMove(int x, int y) { CONSOLE::CConsole::MouseMove(x, y); }
void ConsoleMouseButton(PLATFORM::UINT message, int x, int y) { CONSOLE::CConsole::MouseButton(message, x, y); }

void ConsoleResize(int width, int height)
{
    if (CONSOLE::CConsole* console = Console())
        console->ResizeWindow(width, height);
}
}
