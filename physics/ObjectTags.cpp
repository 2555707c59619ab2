#include "physics/ObjectTags.h"

#include "core/ObjectFile.h"
#include "physics/CollisionSurface.h"

namespace PHYSICS
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
    MANAGER::RegisterObjectTag("CSU", MANAGER::MakeFromStream<CCollisionSurface>);
}
}
