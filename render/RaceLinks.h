#pragma once
// What the race's drawing asks of the graphics engine. The current race
// level's children come from core/CurrentLevel.h.
namespace GRAPHICS
{
namespace RACE
{
// Whether the graphics engine binds shader programs (false without one).
bool ShadersEnabled();
}
}
