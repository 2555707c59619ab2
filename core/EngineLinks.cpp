#include "core/EngineLinks.h"

#include "core/BaseObject.h"

namespace MANAGER::ENGINES
{
namespace
{
// Held here until the graphics engine takes the template root over.
CBaseObject* sTemplateRoot = nullptr;

CBaseObject* PlainEngine(const char* name)
{
    CBaseObject* node = new CBaseObject(name, OBJECT_TYPE_NONE);
    node->SetDeletable(false);
    return node;
}
}

CBaseObject* CreateGraphicsEngine(const std::string&, PLATFORM::WNDPROC) { return PlainEngine("Graphics Engine"); }
CBaseObject* CreateInputEngine() { return PlainEngine("Input Engine"); }
CBaseObject* CreateNetworkEngine() { return PlainEngine("Network"); }
CBaseObject* CreatePhysicsEngine() { return PlainEngine("Physics Engine"); }
CBaseObject* CreateSoundEngine() { return PlainEngine("Sound Engine"); }
CBaseObject* CreateConsole(int, int) { return PlainEngine("Console"); }

void GetWindowSize(int& width, int& height)
{
    width = 800;
    height = 600;
}
void ResizeGraphics(int, int) {}

bool ConsoleVirtualKey(unsigned char, int, int) { return false; }
bool ConsoleKeyboard(unsigned char, int, int) { return false; }
void ConsoleMouseMove(int, int) {}
void ConsoleMouseButton(PLATFORM::UINT, int, int) {}
void ConsoleResize(int, int) {}

bool NetworkIsConnected() { return false; }
void NetworkDisconnect() {}
void LeaveHostedSession() {}
void NetworkFinishedLoading() {}
void StopNetwork() {}

void ResetIds() {}
void ResetTeams() {}
void StopPhysics() {}
void ResetPhysics() {}
void InitializePhysicsLevel(CRaceLevel*) {}
void StopAllSoundEffects() {}

void SetTemplateRoot(CBaseObject* root)
{
    if (sTemplateRoot != root)
        delete sTemplateRoot;
    sTemplateRoot = root;
}

CBaseObject* GetTemplateRoot() { return sTemplateRoot; }
void DrawLoadingText() {}
void ReleaseGlobals() {}
}
