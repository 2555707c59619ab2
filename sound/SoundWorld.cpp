#include "sound/SoundWorld.h"

#include "core/GameLevel.h"
#include "core/GameObject.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "render/Camera.h"
#include "render/GameWorld.h"

namespace SOUND
{
namespace
{
// The game's own view: the current level's camera, the id manager's
// players and the objects' own kinematics.
class CGameSoundWorld final : public ISoundWorld
{
public:
    bool GetCamera(MATH::SVector3<float>& position, MATH::SVector3<float>& velocity,
                   MATH::SVector3<float>& viewPoint) override
    {
        const CObjectManager* manager = CObjectManager::sManager;
        if (!manager || !manager->mCurrentLevel || !manager->mCurrentLevel->IsLoaded())
            return false;
        auto* world = dynamic_cast<GRAPHICS::CGameWorld*>(manager->mCurrentLevel->mGameWorld);
        const GRAPHICS::CCamera* camera = world ? world->Camera() : nullptr;
        if (!camera)
            return false;
        position = camera->mPosition;
        velocity = camera->mVelocity;
        viewPoint = camera->mViewPoint;
        return true;
    }
    bool GetLocalPlayerVelocity(MATH::SVector3<float>& velocity) override
    {
        const CWorldObject* player = ID::CIDManager::Instance().GetLocalPlayer();
        if (!player)
            return false;
        velocity = player->mVelocity;
        return true;
    }
    bool HasPlayers() override { return ID::CIDManager::Instance().GetPlayerCount() > 0; }
    bool GetSourcePose(const CGameObject* source, MATH::SVector3<float>& position,
                       MATH::SVector3<float>& velocity) override
    {
        if (!source)
            return false;
        position = source->mPosition;
        velocity = source->mVelocity;
        return true;
    }
};

CGameSoundWorld gGameWorld;
ISoundWorld* gInstalled = nullptr;
}

ISoundWorld& SoundWorld()
{
    return gInstalled ? *gInstalled : gGameWorld;
}

void SetSoundWorld(ISoundWorld* world)
{
    gInstalled = world;
}
}
