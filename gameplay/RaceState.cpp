/*
 * Gives the race behaviours typed access to the current level's pieces. The level lookups do the
 * class checks, and the helpers built on them pass a null on instead of following it, so callers
 * need to test only the final result.
 */
#include "gameplay/RaceState.h"

#include "core/CurrentLevel.h"
#include "core/GameObject.h"
#include "core/WorldObject.h"
#include "physics/RigidBody.h"
#include "render/GameWorld.h"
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

CGameObject* GroundObject()
{
    // Fetched as a plain base object because only its parent link is needed.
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
}
