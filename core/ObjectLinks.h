#pragma once
// The few calls the core's object classes make into engines that live in
// other folders. Each goes through here so the core builds and runs without
// the engine: a missing engine (or one not created yet) gives the neutral
// answer stated at each call.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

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

namespace CORE
{
// Sound: stops every effect that plays for the object. No engine: nothing.
void StopObjectSounds(CGameObject* obj);

// Graphics: the current template root (null without a graphics engine, or
// before a level has set one), whether the engine draws its transparent pass
// now, and the drawing state of a graphics object.
CBaseObject* TemplateRoot();
bool TransparentPass();

// While one lives on a thread, TemplateRoot() on that thread answers its
// root: the level loader builds a level's objects from the templates it has
// just read, before the main thread hands them to the graphics engine.
class CLoadingTemplateRoot
{
public:
    explicit CLoadingTemplateRoot(CBaseObject* root);
    ~CLoadingTemplateRoot();
    CLoadingTemplateRoot(const CLoadingTemplateRoot&) = delete;
    CLoadingTemplateRoot& operator=(const CLoadingTemplateRoot&) = delete;

private:
    CBaseObject* mPrevious;
    bool mPreviousSet;
};
bool IsTransparent(CBaseObject* graphics);
float GraphicsRadius(CBaseObject* graphics);
// The current level's game world's frustum test; true without one.
bool InFrustum(const MATH::SVector3<float>& centre, float radius);

// Modelview matrix operations for the object's own transformation.
void PushMatrix();
void PopMatrix();
void Translate(float x, float y, float z);
void Scale(float x, float y, float z);
void Rotate(float degrees, float x, float y, float z);
// The objects keep their angles in radians; the rotation takes degrees.
constexpr float RADIANS_TO_DEGREES = 57.2957763671875f;
void MultMatrix(const MATH::SMatrix16& m);

// Physics: physics objects of world objects. Without a physics engine no
// physics object is made, so every other call sees null and does nothing.
PHYSICS::CPhysicsObject* CreatePhysicsObject(const std::string& templateName, CWorldObject* owner);
PHYSICS::CPhysicsObject* ClonePhysicsObject(PHYSICS::CPhysicsObject* source, CWorldObject* owner);
void DestroyPhysicsObject(PHYSICS::CPhysicsObject* physics);
void SimulatePhysicsObject(PHYSICS::CPhysicsObject* physics);
// The rigid body's orientation; false when there is no body.
bool GetBodyOrientation(PHYSICS::CPhysicsObject* physics, MATH::SMatrix16& out);
void SetBodyOrientation(PHYSICS::CPhysicsObject* physics, const MATH::SMatrix16& r);
// The bounding radius of the rigid body's template; false when there is no
// body or template.
bool GetBodyRadius(PHYSICS::CPhysicsObject* physics, float& out);
void InitBody(PHYSICS::CPhysicsObject* physics);
// Prints the rigid body's tree; false when there is no body.
bool DebugBody(PHYSICS::CPhysicsObject* physics, int indent);

// Input: hands a car's new driver behaviour the input source of a remote
// player (found by name in the input engine, or made there), or the local
// player's input source with its control flags cleared and the race camera
// pointed at the car. Without an input engine no source is handed; without
// a graphics engine the camera stays.
void GiveNetworkInput(CWorldObject* car, BEHAVIOR::CBehavior* driver, const std::string& inputName);
void GiveLocalInput(CWorldObject* car, BEHAVIOR::CBehavior* driver);

// Network: the world-update send function of a name; null when unknown.
using TSendWorldFN = void (*)(CWorldObject*);
TSendWorldFN GetSendWorldFN(const std::string& name);
}
