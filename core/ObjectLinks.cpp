#include "core/ObjectLinks.h"

#include "core/EngineLinks.h"

#include <GL/gl.h>

// The engines named here (but the template root) have not joined the build
// yet; each call gives the neutral answer its declaration states until its
// engine is wired in.
namespace CORE
{
void StopObjectSounds(CGameObject*) {}

CBaseObject* TemplateRoot()
{
    return MANAGER::ENGINES::GetTemplateRoot();
}

bool TransparentPass()
{
    return false;
}

bool IsTransparent(CBaseObject*)
{
    return false;
}

float GraphicsRadius(CBaseObject*)
{
    return 0.0f;
}

bool InFrustum(const MATH::SVector3<float>&, float)
{
    return true;
}

void PushMatrix()
{
    glPushMatrix();
}

void PopMatrix()
{
    glPopMatrix();
}

void Translate(float x, float y, float z)
{
    glTranslatef(x, y, z);
}

void Scale(float x, float y, float z)
{
    glScalef(x, y, z);
}

void Rotate(float degrees, float x, float y, float z)
{
    glRotatef(degrees, x, y, z);
}

void MultMatrix(const MATH::SMatrix16& m)
{
    glMultMatrixf(m.m);
}

PHYSICS::CPhysicsObject* CreatePhysicsObject(const std::string&, CWorldObject*)
{
    return nullptr;
}

PHYSICS::CPhysicsObject* ClonePhysicsObject(PHYSICS::CPhysicsObject*, CWorldObject*)
{
    return nullptr;
}

void DestroyPhysicsObject(PHYSICS::CPhysicsObject*) {}

void SimulatePhysicsObject(PHYSICS::CPhysicsObject*) {}

bool GetBodyOrientation(PHYSICS::CPhysicsObject*, MATH::SMatrix16&)
{
    return false;
}

void SetBodyOrientation(PHYSICS::CPhysicsObject*, const MATH::SMatrix16&) {}

void InitBody(PHYSICS::CPhysicsObject*) {}

bool DebugBody(PHYSICS::CPhysicsObject*, int)
{
    return false;
}

TSendWorldFN GetSendWorldFN(const std::string&)
{
    return nullptr;
}
}
