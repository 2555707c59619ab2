#pragma once

namespace SOUND
{
// Registers the object-file tags of the sound classes (installed by the program).
void RegisterObjectTags();
}
