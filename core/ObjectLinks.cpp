/*
 * Forwards the core's calls to the graphics, sound, physics, input and network engines through the
 * accessors of the engine table. Apart from the template root, the functions keep no state here.
 * The root can be overridden per thread: while a CLoadingTemplateRoot lives, TemplateRoot answers
 * from that thread's own variables instead of asking the engine side.
 */
#include "core/ObjectLinks.h"

#include "core/EngineLinks.h"
#include "core/EngineTable.h"

// Each call goes to the engine the program installed (core/EngineTable.h);
// the folders' halves are their CoreLinks.cpp. Calls into engines that have
// not joined the build yet give the neutral answer their declaration states.
namespace CORE
{
namespace
{
// Thread-local, so a loader thread's override is not seen by the main thread, which goes on using
// the engine's root.
thread_local CBaseObject* tLoadingRoot = nullptr;
// Kept apart from the pointer because null is a valid override: with the flag set, a null root is
// the answer and the engine is not asked.
thread_local bool tLoadingRootSet = false;
}

// Saves both the pointer and the flag, so overrides can nest: an inner one hides the outer until
// it ends.
CLoadingTemplateRoot::CLoadingTemplateRoot(CBaseObject* root)
    : mPrevious(tLoadingRoot), mPreviousSet(tLoadingRootSet)
{
    tLoadingRoot = root;
    tLoadingRootSet = true;
}

// Restores what the constructor found. This holds only if overrides end on the thread that made
// them and in reverse order, as local variables do.
CLoadingTemplateRoot::~CLoadingTemplateRoot()
{
    tLoadingRoot = mPrevious;
    tLoadingRootSet = mPreviousSet;
}

CBaseObject* TemplateRoot()
{
    if (tLoadingRootSet)
        return tLoadingRoot;
    return MANAGER::ENGINES::GetTemplateRoot();
}

bool TransparentPass() { return Graphics().TransparentPass(); }
bool IsTransparent(CBaseObject* graphics) { return Graphics().IsTransparent(graphics); }
float GraphicsRadius(CBaseObject* graphics) { return Graphics().GraphicsRadius(graphics); }
bool InFrustum(const MATH::SVector3<float>& centre, float radius) { return Graphics().InFrustum(centre, radius); }

void PushMatrix() { Graphics().PushMatrix(); }
void PopMatrix() { Graphics().PopMatrix(); }
void Translate(float x, float y, float z) { Graphics().Translate(x, y, z); }
void Scale(float x, float y, float z) { Graphics().Scale(x, y, z); }
void Rotate(float degrees, float x, float y, float z) { Graphics().Rotate(degrees, x, y, z); }
void MultMatrix(const MATH::SMatrix16& m) { Graphics().MultMatrix(m); }

void StopObjectSounds(CGameObject* obj) { Sound().StopObjectSounds(obj); }

PHYSICS::CPhysicsObject* CreatePhysicsObject(const std::string& templateName, CWorldObject* owner)
{
    return Physics().CreateObject(templateName, owner);
}
PHYSICS::CPhysicsObject* ClonePhysicsObject(PHYSICS::CPhysicsObject* source, CWorldObject* owner)
{
    return Physics().CloneObject(source, owner);
}
void DestroyPhysicsObject(PHYSICS::CPhysicsObject* physics) { Physics().DestroyObject(physics); }
void SimulatePhysicsObject(PHYSICS::CPhysicsObject* physics) { Physics().Simulate(physics); }
bool GetBodyOrientation(PHYSICS::CPhysicsObject* physics, MATH::SMatrix16& out)
{
    return Physics().GetBodyOrientation(physics, out);
}
void SetBodyOrientation(PHYSICS::CPhysicsObject* physics, const MATH::SMatrix16& r)
{
    Physics().SetBodyOrientation(physics, r);
}
bool GetBodyRadius(PHYSICS::CPhysicsObject* physics, float& out) { return Physics().GetBodyRadius(physics, out); }
void InitBody(PHYSICS::CPhysicsObject* physics) { Physics().InitBody(physics); }
bool DebugBody(PHYSICS::CPhysicsObject* physics, int indent) { return Physics().DebugBody(physics, indent); }

void GiveNetworkInput(CWorldObject* car, BEHAVIOR::CBehavior* driver, const std::string& inputName)
{
    Input().GiveNetworkInput(car, driver, inputName);
}
// Unlike the network version, this also moves the race camera, since the car is the one the local
// player drives.
void GiveLocalInput(CWorldObject* car, BEHAVIOR::CBehavior* driver)
{
    Input().GiveLocalInput(car, driver);
    Graphics().SetRacerCameraTarget(car);
}

TSendWorldFN GetSendWorldFN(const std::string& name) { return Network().GetSendWorldFN(name); }
}
