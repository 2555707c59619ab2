#include "program/EngineWiring.h"

#include "ai/AIBehavior.h"
#include "core/BehaviorRegistry.h"
#include "gameplay/BehaviorRegistry.h"

namespace PROGRAM
{
namespace
{
// The game's fixed table, then the slots that folders above gameplay fill.
void RegisterBehaviors(BEHAVIOR::CBehaviorRegistry& registry)
{
    BEHAVIOR::RegisterGameBehaviors(registry);
    AI::InstallAIBehaviors(registry);
}
}

void WireEngines()
{
    BEHAVIOR::SetBehaviorTable(&RegisterBehaviors);
}
}
