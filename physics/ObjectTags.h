#pragma once

namespace PHYSICS
{
// Registers the object-file tags of the physics classes (installed by the program).
void RegisterObjectTags();
}
