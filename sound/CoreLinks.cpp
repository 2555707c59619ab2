// The core's calls into the sound engine (declared by the core's engine and
// object seams, installed through core/EngineTable.h).
#include "sound/CoreLinks.h"

#include "core/EngineTable.h"
#include "sound/SoundEngine.h"

namespace SOUND
{
namespace
{
class CSoundCoreLinks final : public CORE::ISoundLinks
{
public:
    CBaseObject* CreateEngine() override { return new CSoundEngine("Data/sounds.obt", "Data/sfx.txt"); }

    void StopAllEffects() override
    {
        if (CSoundEngine::Instance)
            CSoundEngine::Instance->StopAllSFX();
    }

    void StopObjectSounds(CGameObject* obj) override
    {
        if (CSoundEngine::Instance)
            CSoundEngine::Instance->StopObjectSFX(obj);
    }
};
}

CORE::ISoundLinks& CoreLinks()
{
    static CSoundCoreLinks links;
    return links;
}
}
