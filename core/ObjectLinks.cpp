#include "core/ObjectLinks.h"

#include "core/CurrentLevel.h"
#include "core/EngineLinks.h"
#include "render/GameWorld.h"
#include "render/GraphicsEngine.h"
#include "render/GraphicsObject.h"

#include <GL/gl.h>

// Calls into engines that have not joined the build yet give the neutral
// answer their declaration states until the engine is wired in.
namespace CORE
{
// Sound: sound/CoreLinks.cpp.

namespace
{
thread_local CBaseObject* tLoadingRoot = nullptr;
thread_local bool tLoadingRootSet = false;
}

CLoadingTemplateRoot::CLoadingTemplateRoot(CBaseObject* root)
    : mPrevious(tLoadingRoot), mPreviousSet(tLoadingRootSet)
{
    tLoadingRoot = root;
    tLoadingRootSet = true;
}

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

bool TransparentPass()
{
    return GRAPHICS::CGraphicsEngine::sGraphics && GRAPHICS::CGraphicsEngine::sGraphics->mTransparentPass;
}

bool IsTransparent(CBaseObject* graphics)
{
    auto* drawable = dynamic_cast<GRAPHICS::COBase*>(graphics);
    return drawable && drawable->mTransparent;
}

float GraphicsRadius(CBaseObject* graphics)
{
    auto* drawable = dynamic_cast<GRAPHICS::COBase*>(graphics);
    return drawable ? drawable->GetRadius() : 0.0f;
}

bool InFrustum(const MATH::SVector3<float>& centre, float radius)
{
    auto* world = MANAGER::GameWorld<GRAPHICS::CGameWorld>();
    return world ? world->InFrustum(centre, radius) : true;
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

// The physics calls live with the physics engine (physics/CoreLinks.cpp),
// the world-update functions with the network (net/CoreLinks.cpp).
}
