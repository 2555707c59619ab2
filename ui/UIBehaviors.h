#pragma once

namespace BEHAVIOR
{
class CBehaviorRegistry;
}

namespace UI
{
// Gives the menu, splash and HUD keys of the game's behaviour table their
// classes and state functions (the table holds their keys and ids). Part of
// the table the program installs.
void RegisterUIBehaviors(BEHAVIOR::CBehaviorRegistry& registry);
}
