#include "program/EngineWiring.h"

#include "core/BehaviorRegistry.h"
#include "gameplay/BehaviorRegistry.h"
#include "program/MenuNetwork.h"
#include "ui/MenuNetwork.h"
#include "ui/UIBehaviors.h"

namespace PROGRAM
{
namespace
{
// The game's keys in their fixed order, then the classes of the menu and
// HUD keys from the folder above gameplay.
void GameBehaviorTable(BEHAVIOR::CBehaviorRegistry& registry)
{
    BEHAVIOR::RegisterGameBehaviors(registry);
    UI::RegisterUIBehaviors(registry);
}
}

void WireEngines()
{
    BEHAVIOR::SetBehaviorTable(&GameBehaviorTable);
    UI::SetMenuNetwork(&NodeMenuNetwork());
}
}
