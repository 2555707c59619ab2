#pragma once
// What the rendering classes need from the rest of the game (the graphics
// engine's nodes and helpers, the current level, the input tables, the local
// player), read at every use so nothing is kept across a level switch. Each
// call is safe without an engine or a level: it then gives null or nothing.
#include "core/BaseObject.h"
#include "core/math/Vector.h"

class CGameObject;

namespace GRAPHICS
{
class CRShaderProgram;
class CGameWorld;

namespace SERVICES
{
CBaseObject* Resources();
CBaseObject* Shaders();
bool TransparentPass();
void Shader(CRShaderProgram* program);
// The program of that name among the direct children of "Shaders", or null.
CRShaderProgram* FindShaderProgram(const std::string& name);
// The program's own debug print (its tree node's Debug).
void DebugShader(CRShaderProgram* program, int indent);
void SetPerspectiveView();
void SetOrthographicView();
void BeginSkyProjection();
void EndSkyProjection();
void BeginTransparentPass();
void EndTransparentPass();

// The current level's game world, or null.
CGameWorld* CurrentGameWorld();
// The local player's object, or null.
CGameObject* LocalPlayer();
// A game object of that name in the current game world (searched depth
// first over the world's children), or null; other classes are refused.
CGameObject* FindGameObject(const std::string& name);
// Position and velocity of a game object; false for null.
bool GameObjectState(const CGameObject* object, MATH::SVector3<float>* position, MATH::SVector3<float>* velocity);
const std::string& GameObjectName(const CGameObject* object);
// Ground under the world point (x, z): the current ground map's height there
// plus its owner's height. False when the level has no ground map.
bool GroundHeight(float x, float z, float* height);
// Position and uniform scale of the object a graphics object belongs to (its
// parent game object or HUD object). False when the parent is neither.
bool OwnerPose(const CBaseObject* graphicsObject, MATH::SVector3<float>* position, float* scale);

// The object manager's input tables.
bool KeyHeld(int virtualKey);
int MouseWheel();
int MouseX();
int PreviousMouseX();

// Sends one child of the game world to the clients when it is a world
// object (checked class); anything else is skipped.
void SendWorldUpdate(CBaseObject* child);

// The master timer's frame time in seconds.
double FrameTime();
}
}
