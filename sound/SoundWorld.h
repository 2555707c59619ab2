#pragma once
#include "core/math/Vector.h"

class CGameObject;

namespace SOUND
{
// What the sound engine needs from the rest of the game: the level's camera,
// the local player, whether any player exists, and where an object is. One
// seam, so the engine can be tested without a world; the game's own view is
// the default.
class ISoundWorld
{
public:
    virtual ~ISoundWorld() = default;
    // The current level's camera, once the level has finished loading and
    // its game world has a current camera.
    virtual bool GetCamera(MATH::SVector3<float>& position, MATH::SVector3<float>& velocity,
                           MATH::SVector3<float>& viewPoint) = 0;
    // The velocity of the local player's object, when there is one.
    virtual bool GetLocalPlayerVelocity(MATH::SVector3<float>& velocity) = 0;
    // The id manager exists and has at least one player.
    virtual bool HasPlayers() = 0;
    // Where an object is and how it moves; false for an unknown object.
    virtual bool GetSourcePose(const CGameObject* source, MATH::SVector3<float>& position,
                               MATH::SVector3<float>& velocity) = 0;
};

// The world in use: the installed one, else the game's own.
ISoundWorld& SoundWorld();
// Tests install their own (nullptr restores the game's). The caller keeps it alive.
void SetSoundWorld(ISoundWorld* world);
}
