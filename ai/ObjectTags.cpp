#include "ai/ObjectTags.h"

#include "ai/RacingLine.h"
#include "core/ObjectFile.h"

namespace AI
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
    MANAGER::RegisterObjectTag("RLI", MANAGER::MakeFromStream<CRacingLine>);
}
}
