#include "core/ObjectFile.h"

namespace SOUND
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
}
}
