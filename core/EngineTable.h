#pragma once
// The engines as the core sees them: one interface per engine folder, each
// implemented in that folder's CoreLinks.cpp and handed to the core by the
// program's composition root at start-up (InstallEngines). The core never
// includes an engine, so it builds, links and runs without any of them: an
// engine left out answers with the defaults written here, which are the
// neutral answers the seams (core/EngineLinks.h, core/ObjectLinks.h) state.
//
// Installed once, before the first object manager is built and before any
// thread of ours starts; read from the main and the loader thread.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "platform/WindowMessages.h"

#include <string>

class CBaseObject;
class CGameObject;
class CWorldObject;

namespace PHYSICS
{
class CPhysicsObject;
}
namespace BEHAVIOR
{
class CBehavior;
}
namespace MANAGER
{
class CRaceLevel;
}

namespace CORE
{
class IGraphicsLinks
{
public:
    virtual ~IGraphicsLinks() = default;
    // The engine's node; null without a window.
    virtual CBaseObject* CreateEngine(const std::string&, PLATFORM::WNDPROC) { return nullptr; }
    // False while there is no graphics engine (the size stays as given).
    virtual bool GetWindowSize(int&, int&) { return false; }
    virtual void Resize(int, int) {}
    virtual bool Failed() { return false; }
    virtual bool WindowOpen() { return false; }
    // The engine's template root slot; null while there is no engine.
    virtual CBaseObject** TemplateRootSlot() { return nullptr; }
    virtual void DrawLoadingText() {}
    virtual bool TransparentPass() { return false; }
    virtual bool IsTransparent(CBaseObject*) { return false; }
    virtual float GraphicsRadius(CBaseObject*) { return 0.0f; }
    virtual bool InFrustum(const MATH::SVector3<float>&, float) { return true; }
    virtual void PushMatrix() {}
    virtual void PopMatrix() {}
    virtual void Translate(float, float, float) {}
    virtual void Scale(float, float, float) {}
    virtual void Rotate(float, float, float, float) {}
    virtual void MultMatrix(const MATH::SMatrix16&) {}
    // The current level's camera; false without one.
    virtual bool GetCamera(MATH::SVector3<float>&, MATH::SVector3<float>&, MATH::SVector3<float>&) { return false; }
    // Points the race level's chase camera at a new car.
    virtual void SetRacerCameraTarget(CWorldObject*) {}
};

class IPhysicsLinks
{
public:
    virtual ~IPhysicsLinks() = default;
    virtual CBaseObject* CreateEngine() { return nullptr; }
    virtual void Stop() {}
    virtual void Reset() {}
    virtual void InitializeLevel(MANAGER::CRaceLevel*) {}
    virtual PHYSICS::CPhysicsObject* CreateObject(const std::string&, CWorldObject*) { return nullptr; }
    virtual PHYSICS::CPhysicsObject* CloneObject(PHYSICS::CPhysicsObject*, CWorldObject*) { return nullptr; }
    virtual void DestroyObject(PHYSICS::CPhysicsObject*) {}
    virtual void Simulate(PHYSICS::CPhysicsObject*) {}
    virtual bool GetBodyOrientation(PHYSICS::CPhysicsObject*, MATH::SMatrix16&) { return false; }
    virtual void SetBodyOrientation(PHYSICS::CPhysicsObject*, const MATH::SMatrix16&) {}
    virtual bool GetBodyRadius(PHYSICS::CPhysicsObject*, float&) { return false; }
    virtual void InitBody(PHYSICS::CPhysicsObject*) {}
    virtual bool DebugBody(PHYSICS::CPhysicsObject*, int) { return false; }
};

class ISoundLinks
{
public:
    virtual ~ISoundLinks() = default;
    virtual CBaseObject* CreateEngine() { return nullptr; }
    virtual void StopAllEffects() {}
    virtual void StopObjectSounds(CGameObject*) {}
};

class IInputLinks
{
public:
    virtual ~IInputLinks() = default;
    virtual CBaseObject* CreateEngine() { return nullptr; }
    virtual void GiveNetworkInput(CWorldObject*, BEHAVIOR::CBehavior*, const std::string&) {}
    virtual void GiveLocalInput(CWorldObject*, BEHAVIOR::CBehavior*) {}
};

using TSendWorldFN = void (*)(CWorldObject*);

class INetworkLinks
{
public:
    virtual ~INetworkLinks() = default;
    virtual CBaseObject* CreateEngine() { return nullptr; }
    virtual bool IsConnected() { return false; }
    virtual void Disconnect() {}
    virtual void LeaveHostedSession() {}
    virtual void FinishedLoading() {}
    virtual void Stop() {}
    // The world-update send function of a net-update type name.
    virtual TSendWorldFN GetSendWorldFN(const std::string&) { return nullptr; }
};

class IConsoleLinks
{
public:
    virtual ~IConsoleLinks() = default;
    virtual CBaseObject* Create(int, int) { return nullptr; }
    virtual bool VirtualKey(unsigned char, int, int) { return false; }
    virtual bool Keyboard(unsigned char, int, int) { return false; }
    virtual void MouseMove(int, int) {}
    virtual void MouseButton(PLATFORM::UINT, int, int) {}
    virtual void Resize(int, int) {}
    // True while the console is open and takes the keyboard: the player's
    // keyboard actions must then stay quiet, as the keys are being typed.
    virtual bool TakesKeyboard() { return false; }
};

// What the program hands the core; a null entry keeps that engine out.
struct SEngineTable
{
    IGraphicsLinks* graphics = nullptr;
    IPhysicsLinks* physics = nullptr;
    ISoundLinks* sound = nullptr;
    IInputLinks* input = nullptr;
    INetworkLinks* network = nullptr;
    IConsoleLinks* console = nullptr;
};

// The installed interfaces live as long as the program (the folders keep
// them as function-local statics).
void InstallEngines(const SEngineTable& table);

// The installed engine, or its neutral stand-in; never null.
IGraphicsLinks& Graphics();
IPhysicsLinks& Physics();
ISoundLinks& Sound();
IInputLinks& Input();
INetworkLinks& Network();
IConsoleLinks& Console();
}
