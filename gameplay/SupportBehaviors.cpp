#include "gameplay/SupportBehaviors.h"

#include "core/GameLevel.h"
#include "core/ObjectManager.h"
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
    CObjectManager* manager = CObjectManager::sManager;
    auto* level = manager ? dynamic_cast<MANAGER::CRaceLevel*>(manager->mCurrentLevel) : nullptr;
    if (!object || !level)
        return;
    auto* ground = dynamic_cast<GRAPHICS::COHeightMap*>(level->mGroundMap);
    auto* world = dynamic_cast<GRAPHICS::CGameWorld*>(level->mGameWorld);
    GRAPHICS::CCamera* camera = world ? world->Camera() : nullptr;
    if (ground && camera && CastsShadow(object->IsVisible(), object->mPosition, camera->mPosition))
        ground->AddShadowCaster(object);
}
}
