#pragma once
// What the race behaviours read of the current race level, looked up at
// every use (never kept across a level switch) with each class checked.
// Every call gives null when there is no race level or no such piece.
#include <cstdint>

class CBaseObject;
class CGameObject;
class CWorldObject;

namespace GRAPHICS
{
class COBase;
class CCamera;
class CGameWorld;
class COHeightMap;
class COMiniMapSurface;
}
namespace PHYSICS
{
class CRigidBody;
}

namespace BEHAVIOR::RACE
{
GRAPHICS::CGameWorld* GameWorld();
GRAPHICS::COHeightMap* GroundMap();
GRAPHICS::COHeightMap* PaintMap();
// The object that places the ground map ("Ground Map"): what a body's
// contact list holds when it touches the ground.
CGameObject* GroundObject();
GRAPHICS::COMiniMapSurface* MiniMap();
// The game world's current camera.
GRAPHICS::CCamera* CurrentCamera();
// The rigid body of a world object's physics object.
PHYSICS::CRigidBody* BodyOf(const CWorldObject* object);
// The drawn object of a world or HUD object (its first child), checked.
GRAPHICS::COBase* GraphicsOf(const CBaseObject* object);
// The network id written into an object's name; 0 for none (or no object).
std::uint32_t IdOf(const CBaseObject* object);
// The master timer's frame time in seconds, as the race rules step by it.
float FrameTime();
}
