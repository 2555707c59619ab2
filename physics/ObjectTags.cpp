#include "core/ObjectFile.h"

namespace PHYSICS
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
}
}
