#include "program/EngineWiring.h"

#include "core/BehaviorRegistry.h"
#include "gameplay/BehaviorRegistry.h"

namespace PROGRAM
{
void WireEngines()
{
    BEHAVIOR::SetBehaviorTable(&BEHAVIOR::RegisterGameBehaviors);
}
}
