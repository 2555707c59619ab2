#include "sound/SoundWorld.h"

#include "core/GameObject.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"

namespace SOUND
{
namespace
{
// The game's own view: objects and players from the core. The level's
// camera joins with the game world's cameras; until then there is no
// listener update and the listener stays where it was.
class CGameSoundWorld final : public ISoundWorld
{
public:
    bool GetCamera(MATH::SVector3<float>&, MATH::SVector3<float>&, MATH::SVector3<float>&) override
    {
        return false;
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
