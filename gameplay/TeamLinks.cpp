// The team tables at a level switch (installed as the core's team reset by
// the composition root).
#include "gameplay/TeamLinks.h"

#include "core/ObjectManager.h"
#include "gameplay/Teams.h"

#include <iterator>

namespace BEHAVIOR
{
void ResetTeamsForLevel()
{
    CObjectManager* manager = CObjectManager::sManager;
    if (!manager)
    {
        BEHAVIOR::ResetTeams();
        return;
    }
    const CObjectManager::SLevelParams& p = manager->mLevelParams;
    BEHAVIOR::SetUpTeams(p.teamCount, p.teamColors, static_cast<int>(std::size(p.teamColors)), p.teamColorless);
}
}
