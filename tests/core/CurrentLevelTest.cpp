#include "core/CurrentLevel.h"
#include "core/HeightMapData.h"
#include "core/ObjectManager.h"

#include <gtest/gtest.h>

namespace
{
// A ground map as the drawn one is: a tree node that holds the terrain data.
class CTerrainNode : public CBaseObject, public CORE::SHeightMapData
{
public:
    CTerrainNode() : CBaseObject("Terrain") {}
};
}

TEST(CurrentLevel, CachedChildrenAreCheckedForTheClassAsked)
{
    ASSERT_EQ(CObjectManager::sManager, nullptr);
    EXPECT_EQ(MANAGER::CurrentLevel(), nullptr);
    EXPECT_EQ(MANAGER::CurrentRaceLevel(), nullptr);
    EXPECT_EQ(MANAGER::GroundMap<CBaseObject>(), nullptr);
    EXPECT_EQ(MANAGER::GameWorld<CBaseObject>(), nullptr);

    MANAGER::CRaceLevel level("Race");
    CTerrainNode terrain;
    CBaseObject plain("Paint Map");
    level.mGroundMap = &terrain;
    level.mPaintMap = &plain;
    // The terrain data is found from the node, whatever the node's class.
    EXPECT_EQ(MANAGER::GroundMap<CORE::SHeightMapData>(&level), static_cast<CORE::SHeightMapData*>(&terrain));
    EXPECT_EQ(MANAGER::GroundMap<CBaseObject>(&level), &terrain);
    // A child of another class is no answer.
    EXPECT_EQ(MANAGER::PaintMap<CORE::SHeightMapData>(&level), nullptr);
    EXPECT_EQ(MANAGER::PaintMap<CTerrainNode>(&level), nullptr);
    EXPECT_EQ(MANAGER::PaintMap<CBaseObject>(&level), &plain);
    EXPECT_EQ(MANAGER::MiniMap<CBaseObject>(&level), nullptr);
    EXPECT_EQ(MANAGER::GroundMap<CBaseObject>(nullptr), nullptr);
    level.mGroundMap = nullptr;
    level.mPaintMap = nullptr;
}
