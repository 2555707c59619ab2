#include "ui/HUDRaceState.h"

#include "core/IDManager.h"

namespace BEHAVIOR::HUD
{
CWorldObject* LocalPlayer()
{
    return ID::CIDManager::Instance().GetLocalPlayer();
}

bool ReadDriverState(CWorldObject*, SDriverState&)
{
    return false;
}

int TeamsInPlay()
{
    return 0;
}

SColour TeamColour(int)
{
    return {};
}

float TeamShare(int)
{
    return 0.0f;
}
}
