/*
 * Forwards the core's engine calls to whichever interfaces are installed, so a call for an engine
 * left out ends in that interface's default answer. Some state and fallbacks live here instead:
 * the default window size, the template root while no engine offers a slot for it, and the team
 * reset callback. Id and registry clean-up bypass the engine table and go directly to their own
 * managers.
 */
#include "core/EngineLinks.h"

#include "core/BaseObject.h"
#include "core/BehaviorRegistry.h"
#include "core/EngineTable.h"
#include "core/IDManager.h"

// Each call goes to the engine the program installed (core/EngineTable.h);
// the folders' halves are their CoreLinks.cpp.
namespace MANAGER::ENGINES
{
namespace
{
// Held here while there is no graphics engine to take the template root.
CBaseObject* sTemplateRoot = nullptr;

// Returns a reference to the pointer itself, so SetTemplateRoot can replace the root wherever it
// is held. The slot is asked for on each call, since it is null while there is no graphics engine.
CBaseObject*& TemplateRootSlot()
{
    CBaseObject** engineSlot = CORE::Graphics().TemplateRootSlot();
    return engineSlot ? *engineSlot : sTemplateRoot;
}
}

CBaseObject* CreateGraphicsEngine(const std::string& settingsFile, PLATFORM::WNDPROC procedure)
{
    return CORE::Graphics().CreateEngine(settingsFile, procedure);
}
CBaseObject* CreateInputEngine() { return CORE::Input().CreateEngine(); }
CBaseObject* CreateNetworkEngine() { return CORE::Network().CreateEngine(); }
CBaseObject* CreatePhysicsEngine() { return CORE::Physics().CreateEngine(); }
CBaseObject* CreateSoundEngine() { return CORE::Sound().CreateEngine(); }
CBaseObject* CreateConsole(int width, int height) { return CORE::Console().Create(width, height); }

void GetWindowSize(int& width, int& height)
{
    // The neutral graphics interface returns false and leaves both arguments untouched, so they
    // are filled in here rather than left unset.
    if (!CORE::Graphics().GetWindowSize(width, height))
    {
        width = 800;
        height = 600;
    }
}
void ResizeGraphics(int width, int height) { CORE::Graphics().Resize(width, height); }
bool GraphicsFailed() { return CORE::Graphics().Failed(); }

bool ConsoleVirtualKey(unsigned char code, int x, int y) { return CORE::Console().VirtualKey(code, x, y); }
bool ConsoleKeyboard(unsigned char character, int x, int y) { return CORE::Console().Keyboard(character, x, y); }
void ConsoleMouseMove(int x, int y) { CORE::Console().MouseMove(x, y); }
void ConsoleMouseButton(PLATFORM::UINT message, int x, int y) { CORE::Console().MouseButton(message, x, y); }
void ConsoleResize(int width, int height) { CORE::Console().Resize(width, height); }

bool NetworkIsConnected() { return CORE::Network().IsConnected(); }
void NetworkDisconnect() { CORE::Network().Disconnect(); }
void LeaveHostedSession() { CORE::Network().LeaveHostedSession(); }
void NetworkFinishedLoading() { CORE::Network().FinishedLoading(); }
void StopNetwork() { CORE::Network().Stop(); }

void ResetIds() { ID::CIDManager::Instance().Reset(); }
namespace
{
// Stays null until SetTeamReset is called; passing null there turns the reset off again.
TTeamReset sTeamReset = nullptr;
}
void SetTeamReset(TTeamReset reset) { sTeamReset = reset; }
void ResetTeams()
{
    if (sTeamReset)
        sTeamReset();
}
void StopPhysics() { CORE::Physics().Stop(); }
void ResetPhysics() { CORE::Physics().Reset(); }
void InitializePhysicsLevel(CRaceLevel* level) { CORE::Physics().InitializeLevel(level); }
void StopAllSoundEffects() { CORE::Sound().StopAllEffects(); }

// The graphics engine owns the root while it exists; without a window (tests)
// it is held here.
void SetTemplateRoot(CBaseObject* root)
{
    CBaseObject*& held = TemplateRootSlot();
    // Setting the root already held must not delete it, or the slot would keep a dangling pointer.
    // A different root, null included, frees the old one first.
    if (held != root)
        delete held;
    held = root;
}

CBaseObject* GetTemplateRoot() { return TemplateRootSlot(); }
void DrawLoadingText() { CORE::Graphics().DrawLoadingText(); }
void ReleaseGlobals() { BEHAVIOR::ShutdownBehaviorRegistry(); }
}
