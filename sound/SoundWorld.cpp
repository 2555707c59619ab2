#include "sound/SoundWorld.h"

namespace SOUND
{
namespace
{
// The game's own view. The camera, id manager and game-object classes join
// the game in their own folders; until they do, there is no listener, no
// player and no placed source, and the engine stays quiet.
class CGameSoundWorld final : public ISoundWorld
{
public:
    bool GetCamera(MATH::SVector3<float>&, MATH::SVector3<float>&, MATH::SVector3<float>&) override
    {
        return false;
    }
    bool GetLocalPlayerVelocity(MATH::SVector3<float>&) override { return false; }
    bool HasPlayers() override { return false; }
    bool GetSourcePose(const CGameObject*, MATH::SVector3<float>&, MATH::SVector3<float>&) override
    {
        return false;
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
