#include "sound/ObjectTags.h"

#include "core/ObjectFile.h"
#include "sound/SoundEngine.h"

namespace SOUND
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
    MANAGER::RegisterObjectTag("SFX", MANAGER::MakeFromStream<CSFX>);
}
}
