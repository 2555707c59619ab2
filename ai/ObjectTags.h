#pragma once

namespace AI
{
// Registers the object-file tags of the AI classes (installed by the program).
void RegisterObjectTags();
}
