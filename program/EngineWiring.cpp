/*
 * Connects the core, the message pump and the menus to the modules that serve them, by passing
 * function pointers and the addresses of link objects. WireEngines makes these calls in one run.
 * The behaviour table is passed as a function, GameBehaviorTable, which fills the registry it is
 * given.
 */
#include "program/EngineWiring.h"

#include "ai/AIBehavior.h"
#include "ai/ObjectTags.h"
#include "console/CoreLinks.h"
#include "core/BehaviorRegistry.h"
#include "core/EngineLinks.h"
#include "core/EngineTable.h"
#include "core/ObjectFile.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/TeamLinks.h"
#include "input/CoreLinks.h"
#include "net/CoreLinks.h"
#include "physics/CoreLinks.h"
#include "physics/ObjectTags.h"
#include "platform/MessageQueue.h"
#include "platform/SdlEvents.h"
#include "program/MenuNetwork.h"
#include "render/CoreLinks.h"
#include "render/ObjectTags.h"
#include "sound/CoreLinks.h"
#include "sound/ObjectTags.h"
#include "ui/MenuNetwork.h"
#include "ui/UIBehaviors.h"

namespace PROGRAM
{
namespace
{
// The game's keys in their fixed order, then the classes of the keys whose
// behaviours live in the folders above gameplay: the menus and HUD, the AI.
void GameBehaviorTable(BEHAVIOR::CBehaviorRegistry& registry)
{
    BEHAVIOR::RegisterGameBehaviors(registry);
    UI::RegisterUIBehaviors(registry);
    AI::InstallAIBehaviors(registry);
}
}

void WireEngines()
{
    PLATFORM::SetEventSource(&PLATFORM::PollSdlEvent);
    CORE::SEngineTable engines;
    // The table holds addresses, not copies, so the objects behind them must live as long as the
    // core uses them.
    engines.graphics = &GRAPHICS::CoreLinks();
    engines.physics = &PHYSICS::CoreLinks();
    engines.sound = &SOUND::CoreLinks();
    engines.input = &INPUT::CoreLinks();
    engines.network = &NETWORK::CoreLinks();
    engines.console = &CONSOLE::CoreLinks();
    // Comes after the assignments above; an engine added to the table needs its own line before
    // this one.
    CORE::InstallEngines(engines);
    MANAGER::InstallObjectTagRegistrations({&GRAPHICS::RegisterObjectTags, &PHYSICS::RegisterObjectTags,
                                            &SOUND::RegisterObjectTags, &AI::RegisterObjectTags});
    BEHAVIOR::SetBehaviorTable(&GameBehaviorTable);
    // The object is a function-local static, so its address stays valid until the program exits.
    UI::SetMenuNetwork(&NodeMenuNetwork());
    MANAGER::ENGINES::SetTeamReset(&BEHAVIOR::ResetTeamsForLevel);
}
}
