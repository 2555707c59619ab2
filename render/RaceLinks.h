#pragma once
// The current race level's cached children as the rendering classes need
// them, read through the object manager at every use (never kept across a
// level switch) and checked for their class. Each gives null when there is
// no manager, no race level or no such child.
class CBaseObject;

namespace MANAGER
{
class CRaceLevel;
}

namespace GRAPHICS
{
class COBase;
class COHeightMap;

namespace RACE
{
MANAGER::CRaceLevel* CurrentRaceLevel();
COHeightMap* GroundMap();
COHeightMap* PaintMap();
// The paint map as a graphics object (its texture is the paint grain).
COBase* PaintMapGraphics();
// Whether the graphics engine binds shader programs (false without one).
bool ShadersEnabled();
}
}
