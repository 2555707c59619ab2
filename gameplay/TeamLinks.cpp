// The core's call into the team tables at a level switch (declared by the
// core's engine seam).
#include "core/EngineLinks.h"
#include "core/ObjectManager.h"
#include "gameplay/Teams.h"

#include <iterator>

namespace MANAGER::ENGINES
{
void ResetTeams()
{
    CObjectManager* manager = CObjectManager::sManager;
    if (!manager)
    {
        BEHAVIOR::ResetTeams();
        return;
    }
    const CObjectManager::SLevelParams& p = manager->mLevelParams;
    BEHAVIOR::SetUpTeams(p.teamCount, p.teamColors, static_cast<int>(std::size(p.teamColors)));
}
}
