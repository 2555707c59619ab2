#pragma once

namespace GRAPHICS
{
// Registers the object-file tags of the graphics classes (installed by the program).
void RegisterObjectTags();
}
