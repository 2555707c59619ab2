#include "core/ObjectFile.h"

namespace GRAPHICS
{
// The object-file tags of this folder's classes.
void RegisterObjectTags()
{
}
}
