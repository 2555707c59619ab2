/*
 * Fetches the current level's parts through the MANAGER lookups on each call and stores nothing
 * here. The helpers that take an object turn a null argument into null or 0, so lookups can be
 * chained without checks between them. BodyOf, for example, accepts the result of a failed
 * dynamic_cast.
 */
#include "gameplay/RaceState.h"

#include "core/CurrentLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/GameObject.h"
#include "core/WorldObject.h"
#include "physics/RigidBody.h"
#include "render/GameWorld.h"
#include "render/GraphicsObject.h"
#include "render/HeightMap.h"
#include "render/MiniMap.h"

namespace BEHAVIOR::RACE
{
GRAPHICS::CGameWorld* GameWorld()
{
    return MANAGER::GameWorld<GRAPHICS::CGameWorld>();
}

GRAPHICS::COHeightMap* GroundMap()
{
    return MANAGER::GroundMap<GRAPHICS::COHeightMap>();
}

GRAPHICS::COHeightMap* PaintMap()
{
    return MANAGER::PaintMap<GRAPHICS::COHeightMap>();
}

GRAPHICS::COMiniMapSurface* MiniMap()
{
    return MANAGER::MiniMap<GRAPHICS::COMiniMapSurface>();
}

// The map is the drawn child and its parent is the placed object, so the answer comes from
// mParent, checked to be a CGameObject.
CGameObject* GroundObject()
{
    CBaseObject* map = MANAGER::GroundMap<CBaseObject>();
    return map ? dynamic_cast<CGameObject*>(map->mParent) : nullptr;
}

GRAPHICS::CCamera* CurrentCamera()
{
    GRAPHICS::CGameWorld* world = GameWorld();
    return world ? world->Camera() : nullptr;
}

PHYSICS::CRigidBody* BodyOf(const CWorldObject* object)
{
    return object && object->mPhysicsObject ? object->mPhysicsObject->mBody : nullptr;
}

GRAPHICS::COBase* GraphicsOf(const CBaseObject* object)
{
    return object ? dynamic_cast<GRAPHICS::COBase*>(object->mChild) : nullptr;
}

std::uint32_t IdOf(const CBaseObject* object)
{
    return object ? ID::GetIDFromName(object->mName) : 0;
}

float FrameTime()
{
    return static_cast<float>(TIMER::CGameTimer::FrameTime());
}
}
