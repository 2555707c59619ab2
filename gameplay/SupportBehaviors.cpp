#include "gameplay/SupportBehaviors.h"

#include "core/CurrentLevel.h"
#include "core/WorldObject.h"
#include "render/Camera.h"
#include "render/GameWorld.h"
#include "render/HeightMap.h"

namespace BEHAVIOR
{
bool CastsShadow(bool visible, const MATH::SVector3<float>& object, const MATH::SVector3<float>& camera)
{
    const double dx = double(object.x) - camera.x;
    const double dz = double(object.z) - camera.z;
    return visible && dx * dx + dz * dz < double(SHADOW_DISTANCE) * SHADOW_DISTANCE;
}

void Shadowing(CBehavior*, CBaseObject* owner)
{
    auto* object = dynamic_cast<CWorldObject*>(owner);
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    if (!object || !level)
        return;
    auto* ground = MANAGER::GroundMap<GRAPHICS::COHeightMap>(level);
    auto* world = MANAGER::GameWorld<GRAPHICS::CGameWorld>(level);
    GRAPHICS::CCamera* camera = world ? world->Camera() : nullptr;
    if (ground && camera && CastsShadow(object->IsVisible(), object->mPosition, camera->mPosition))
        ground->AddShadowCaster(object);
}
}
