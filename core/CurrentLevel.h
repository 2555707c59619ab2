#pragma once
// The current level's cached children as every folder reads them: through
// the object manager at every use (never kept across a level switch) and
// checked for the class asked for. Each gives null when there is no manager,
// no level of that kind, no such child, or a child of another class. The
// forms given a level read that level instead of the current one.
#include "core/GameLevel.h"

namespace MANAGER
{
CGameLevel* CurrentLevel();
// The current level when it is a race level (menu levels are race levels).
CRaceLevel* CurrentRaceLevel();

template <class T>
T* GameWorld(const CGameLevel* level = CurrentLevel())
{
    return level ? dynamic_cast<T*>(level->mGameWorld) : nullptr;
}

template <class T>
T* GroundMap(const CRaceLevel* level = CurrentRaceLevel())
{
    return level ? dynamic_cast<T*>(level->mGroundMap) : nullptr;
}

template <class T>
T* PaintMap(const CRaceLevel* level = CurrentRaceLevel())
{
    return level ? dynamic_cast<T*>(level->mPaintMap) : nullptr;
}

template <class T>
T* MiniMap(const CRaceLevel* level = CurrentRaceLevel())
{
    return level ? dynamic_cast<T*>(level->mMiniMap) : nullptr;
}
}
