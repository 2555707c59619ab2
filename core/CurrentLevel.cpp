/*
 * Reads the manager's current level afresh on each call, giving null without a manager.
 */
#include "core/CurrentLevel.h"

#include "core/ObjectManager.h"

namespace MANAGER
{
CGameLevel* CurrentLevel()
{
    CObjectManager* manager = CObjectManager::sManager;
    return manager ? manager->mCurrentLevel : nullptr;
}

CRaceLevel* CurrentRaceLevel()
{
    return dynamic_cast<CRaceLevel*>(CurrentLevel());
}
}
