#pragma once

namespace UI
{
// Puts the menu, splash and HUD behaviours into every behaviour registry
// built from now on (the game's registry table holds their keys and ids;
// this gives them their classes and state functions). The program calls it
// at start-up, before anything reads a level.
void InstallBehaviors();
}
