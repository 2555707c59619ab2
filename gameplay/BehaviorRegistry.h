#pragma once
#include "core/BehaviorRegistry.h"

namespace BEHAVIOR
{
// The game's behaviour keys in their fixed order (their wire ids): the table
// the program installs with SetBehaviorTable at start-up.
void RegisterGameBehaviors(CBehaviorRegistry& registry);
}
