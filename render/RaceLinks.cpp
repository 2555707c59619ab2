#include "render/RaceLinks.h"

#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "render/GraphicsEngine.h"
#include "render/GraphicsObject.h"
#include "render/HeightMap.h"

namespace GRAPHICS
{
namespace RACE
{
MANAGER::CRaceLevel* CurrentRaceLevel()
{
    CObjectManager* manager = CObjectManager::sManager;
    return manager ? dynamic_cast<MANAGER::CRaceLevel*>(manager->mCurrentLevel) : nullptr;
}

COHeightMap* GroundMap()
{
    MANAGER::CRaceLevel* level = CurrentRaceLevel();
    return level ? dynamic_cast<COHeightMap*>(level->mGroundMap) : nullptr;
}

COHeightMap* PaintMap()
{
    MANAGER::CRaceLevel* level = CurrentRaceLevel();
    return level ? dynamic_cast<COHeightMap*>(level->mPaintMap) : nullptr;
}

COBase* PaintMapGraphics()
{
    MANAGER::CRaceLevel* level = CurrentRaceLevel();
    return level ? dynamic_cast<COBase*>(level->mPaintMap) : nullptr;
}

bool ShadersEnabled()
{
    return CGraphicsEngine::sGraphics && CGraphicsEngine::sGraphics->mShadersEnabled;
}
}
}
