// The core's calls into the sound engine (declared by the core's engine and
// object seams).
#include "core/EngineLinks.h"
#include "core/ObjectLinks.h"
#include "sound/SoundEngine.h"

namespace MANAGER::ENGINES
{
CBaseObject* CreateSoundEngine()
{
    return new SOUND::CSoundEngine("Data/sounds.obt", "Data/sfx.txt");
}

void StopAllSoundEffects()
{
    if (SOUND::CSoundEngine::Instance)
        SOUND::CSoundEngine::Instance->StopAllSFX();
}
}

namespace CORE
{
void StopObjectSounds(CGameObject* obj)
{
    if (SOUND::CSoundEngine::Instance)
        SOUND::CSoundEngine::Instance->StopObjectSFX(obj);
}
}
