#include "core/GameLevel.h"
#include "core/ObjectFile.h"

#include "core/GameObject.h"

namespace MANAGER
{
// The object-file tags of the core's classes.
void RegisterCoreObjectTags()
{
    RegisterObjectTag("BAS", MakeFromStream<CBaseObject>);
    RegisterObjectTag("GAM", MakeFromStream<CGameObject>);
    RegisterObjectTag("LVL", MakeFromStream<CGameLevel>);
    RegisterObjectTag("RLV", MakeFromStream<CRaceLevel>);
    RegisterObjectTag("MLV", MakeFromStream<CMenuLevel>);
}
}
