#include "core/ObjectFile.h"

namespace MANAGER
{
// The object-file tags of the core's classes.
void RegisterCoreObjectTags()
{
    RegisterObjectTag("BAS", MakeFromStream<CBaseObject>);
}
}
