#include "ai/ObjectTags.h"

#include "core/ObjectFile.h"

namespace AI
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
}
}
