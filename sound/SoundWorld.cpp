/*
 * Answers the sound engine's questions about the world from live game state, unless another world
 * has been installed. SoundWorld chooses on each call, so a change through SetSoundWorld shows at
 * the next call, while a reference fetched earlier still leads to the previous world.
 */
#include "sound/SoundWorld.h"

#include "core/EngineTable.h"
#include "core/GameLevel.h"
#include "core/GameObject.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"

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
        // The graphics engine is asked only once a level is fully loaded. Until then the sound
        // engine's Update leaves its listener where it was.
        if (!manager || !manager->mCurrentLevel || !manager->mCurrentLevel->IsLoaded())
            return false;
        return CORE::Graphics().GetCamera(position, velocity, viewPoint);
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
        // Read straight from the object, so the pointer must still be live; only null counts as
        // unknown.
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
