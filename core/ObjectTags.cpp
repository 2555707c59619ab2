/*
 * Pairs each three-letter tag with a MakeFromStream instance for one class, so code that holds
 * only a tag and a stream can create the object without naming its C++ type.
 */
#include "core/GameLevel.h"
#include "core/ObjectFile.h"

#include "core/GameObject.h"
#include "core/HUDObject.h"
#include "core/WorldObject.h"

namespace MANAGER
{
// The object-file tags of the core's classes.
void RegisterCoreObjectTags()
{
    RegisterObjectTag("BAS", MakeFromStream<CBaseObject>);
    RegisterObjectTag("GAM", MakeFromStream<CGameObject>);
    RegisterObjectTag("WOR", MakeFromStream<CWorldObject>);
    RegisterObjectTag("HOB", MakeFromStream<CHUDObject>);
    RegisterObjectTag("LVL", MakeFromStream<CGameLevel>);
    RegisterObjectTag("RLV", MakeFromStream<CRaceLevel>);
    RegisterObjectTag("MLV", MakeFromStream<CMenuLevel>);
}
}
