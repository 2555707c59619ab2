/*
 * Passes requests from drawing code on to the graphics engine, the object manager, the current
 * level and the frame timer. Engine calls test Engine() and input calls test Manager() at every
 * use, falling back to null, false, 0 or no action. Lookups by name end in a dynamic_cast, so an
 * object of another class counts as not found. The functions that fill output pointers write them
 * only on success, so a caller can preset defaults and ignore the result, as COSphere does with
 * its scale.
 */
#include "render/RenderServices.h"

#include "core/CurrentLevel.h"
#include "core/GameObject.h"
#include "core/HUDObject.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "core/GameTimer.h"
#include "core/ObjectManager.h"
#include "render/GameWorld.h"
#include "render/GraphicsEngine.h"
#include "render/HeightMap.h"
#include "render/ShaderProgram.h"

#include <cmath>

namespace GRAPHICS
{
namespace SERVICES
{
namespace
{
CObjectManager* Manager()
{
    return CObjectManager::sManager;
}


CGraphicsEngine* Engine()
{
    return CGraphicsEngine::sGraphics;
}
} // namespace

CBaseObject* Resources()
{
    return Engine() ? Engine()->mResources : nullptr;
}

CBaseObject* Shaders()
{
    return Engine() ? Engine()->mShaders : nullptr;
}

bool TransparentPass()
{
    return Engine() && Engine()->mTransparentPass;
}

void Shader(CRShaderProgram* program)
{
    if (Engine())
        Engine()->Shader(program);
}

CRShaderProgram* FindShaderProgram(const std::string& name)
{
    CBaseObject* shaders = Shaders();
    // An empty name is refused before the search, so an unnamed child is never matched by it.
    return shaders && !name.empty() ? dynamic_cast<CRShaderProgram*>(shaders->FindChild(name)) : nullptr;
}

void DebugShader(CRShaderProgram* program, int indent)
{
    if (program)
        program->Debug(indent);
}

void SetPerspectiveView()
{
    if (Engine())
        Engine()->SetPerspectiveView();
}

void SetOrthographicView()
{
    if (Engine())
        Engine()->SetOrthographicView();
}

void BeginSkyProjection()
{
    if (Engine())
        Engine()->BeginSkyProjection();
}

void EndSkyProjection()
{
    if (Engine())
        Engine()->EndSkyProjection();
}

void BeginTransparentPass()
{
    if (Engine())
        Engine()->BeginTransparentPass();
}

void EndTransparentPass()
{
    if (Engine())
        Engine()->EndTransparentPass();
}

CGameWorld* CurrentGameWorld()
{
    return MANAGER::GameWorld<CGameWorld>();
}

CGameObject* LocalPlayer()
{
    return ID::CIDManager::Instance().GetLocalPlayer();
}

CGameObject* FindGameObject(const std::string& name)
{
    CGameWorld* world = CurrentGameWorld();
    if (!world || !world->mChild || name.empty())
        return nullptr;
    return dynamic_cast<CGameObject*>(world->mChild->FindObject(name));
}

bool GameObjectState(const CGameObject* object, MATH::SVector3<float>* position, MATH::SVector3<float>* velocity)
{
    if (!object)
        return false;
    // Each output is optional, and a caller passes null for the one it does not need.
    if (position)
        *position = object->mPosition;
    if (velocity)
        *velocity = object->mVelocity;
    return true;
}

const std::string& GameObjectName(const CGameObject* object)
{
    // Static, so the returned reference stays valid after the call when there is no object.
    static const std::string none;
    return object ? object->mName : none;
}

bool GroundHeight(float x, float z, float* height)
{
    auto* map = MANAGER::GroundMap<COHeightMap>();
    if (!map)
        return false;
    // Heights are relative to the object the terrain belongs to.
    MATH::SVector3<float> owner;
    if (const auto* game = dynamic_cast<const CGameObject*>(map->mParent))
        owner = game->mPosition;
    // The point is moved into the owner's frame first and the owner's height is added back
    // afterwards. With the owner at x = 100, y = 5, a point at x = 130 is looked up at 30, and a
    // local height of 2 gives 7.
    const float h = map->GetHeight(map->WorldToGrid(MATH::SVector2<float>(x - owner.x, z - owner.z)));
    // An infinite or NaN height counts as no ground, and the caller's value stays as it was.
    if (!std::isfinite(h))
        return false;
    *height = h + owner.y;
    return true;
}
bool OwnerPose(const CBaseObject* graphicsObject, MATH::SVector3<float>* position, float* scale)
{
    const CBaseObject* owner = graphicsObject ? graphicsObject->mParent : nullptr;
    if (const auto* game = dynamic_cast<const CGameObject*>(owner))
    {
        *position = game->mPosition;
        *scale = game->mScale;
        return true;
    }
    // A HUD object is flat: z becomes 0, and its x scale stands for the uniform scale.
    if (const auto* hud = dynamic_cast<const CHUDObject*>(owner))
    {
        *position = MATH::SVector3<float>(hud->mPosition.x, hud->mPosition.y, 0.0f);
        *scale = hud->mScale.x;
        return true;
    }
    return false;
}

bool KeyHeld(int virtualKey)
{
    CObjectManager* manager = Manager();
    // The range is tested before the table is indexed, so a key code such as -1 or 256 reads as
    // not held.
    return manager && virtualKey >= 0 && virtualKey < 256 && manager->mKeys[virtualKey] != 0;
}

int MouseWheel()
{
    CObjectManager* manager = Manager();
    return manager ? manager->mWheel : 0;
}

int MouseX()
{
    CObjectManager* manager = Manager();
    return manager ? manager->mMouseX : 0;
}

int PreviousMouseX()
{
    CObjectManager* manager = Manager();
    return manager ? manager->mPrevMouseX : 0;
}

void SendWorldUpdate(CBaseObject* child)
{
    // The cast also gives null for a null child, so callers need not test for one.
    if (auto* object = dynamic_cast<CWorldObject*>(child))
        object->SendWorldUpdate();
}

double FrameTime()
{
    return TIMER::CGameTimer::FrameTime();
}
}
}
