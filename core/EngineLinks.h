#pragma once
#include "platform/WindowMessages.h"

#include <string>

class CBaseObject;
namespace MANAGER
{
class CRaceLevel;
}

// Everything the core asks of the engines: creating them in the manager's
// order, and the calls that the main loop, the window procedure, a level
// switch and a level's loading make. One seam, so the object tree does not
// reach into every engine's details.
namespace MANAGER::ENGINES
{
// Creation (each returns the engine's tree node).
CBaseObject* CreateGraphicsEngine(const std::string& settingsFile, PLATFORM::WNDPROC procedure);
CBaseObject* CreateInputEngine();
CBaseObject* CreateNetworkEngine();
CBaseObject* CreatePhysicsEngine();
CBaseObject* CreateSoundEngine();
CBaseObject* CreateConsole(int width, int height);

// Game window size (800 x 600 without a window).
void GetWindowSize(int& width, int& height);
void ResizeGraphics(int width, int height);
// The game window or its GL context could not be made (already reported):
// the program ends with a non-zero status.
bool GraphicsFailed();

// The console takes keys, characters and the mouse first; true when taken.
bool ConsoleVirtualKey(unsigned char code, int x, int y);
bool ConsoleKeyboard(unsigned char character, int x, int y);
void ConsoleMouseMove(int x, int y);
void ConsoleMouseButton(PLATFORM::UINT message, int x, int y);
void ConsoleResize(int width, int height);

// Network.
bool NetworkIsConnected();
void NetworkDisconnect();
// Leaves a hosted session (a client stays connected).
void LeaveHostedSession();
void NetworkFinishedLoading();
// Stops the network threads (before a reload rebuilds the manager).
void StopNetwork();

// Level switch.
void ResetIds();
// Resets the team tables for the next level; the game installs what that
// means (without it nothing happens).
void ResetTeams();
using TTeamReset = void (*)();
void SetTeamReset(TTeamReset reset);
void StopPhysics();
void ResetPhysics();
// Builds the triangle grid of a race level and starts the physics.
void InitializePhysicsLevel(CRaceLevel* level);
void StopAllSoundEffects();

// Graphics template root (the engine owns it; null deletes the old one).
void SetTemplateRoot(CBaseObject* root);
CBaseObject* GetTemplateRoot();
// Draws "Loading..." in the main font over an orthographic view.
void DrawLoadingText();

// Frees what engines keep beyond the tree (registries, prototypes) before
// the pools report leaks at exit.
void ReleaseGlobals();
}
