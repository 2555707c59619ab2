#include "gameplay/RaceState.h"

#include "core/GameObject.h"
#include "core/WorldObject.h"
#include "physics/RigidBody.h"
#include "render/GameWorld.h"
#include "render/HeightMap.h"
#include "render/RaceLinks.h"
#include "render/RenderServices.h"

namespace BEHAVIOR::RACE
{
GRAPHICS::CGameWorld* GameWorld()
{
    return GRAPHICS::SERVICES::CurrentGameWorld();
}

GRAPHICS::COHeightMap* GroundMap()
{
    return GRAPHICS::RACE::GroundMap();
}

GRAPHICS::COHeightMap* PaintMap()
{
    return GRAPHICS::RACE::PaintMap();
}

CGameObject* GroundObject()
{
    GRAPHICS::COHeightMap* map = GroundMap();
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
