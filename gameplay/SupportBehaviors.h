#pragma once
#include "core/math/Vector.h"

class CBaseObject;

namespace BEHAVIOR
{
class CBehavior;

// Distance from the camera, on the ground plane, within which an object lays
// a blob shadow.
constexpr float SHADOW_DISTANCE = 400.0f;

// The shadow rule: the object is visible and nearer the camera than
// SHADOW_DISTANCE, measured horizontally.
bool CastsShadow(bool visible, const MATH::SVector3<float>& object, const MATH::SVector3<float>& camera);

// "Shadowing": registers its world object with the ground map's shadow
// casters for this frame when the shadow rule holds.
void Shadowing(CBehavior* self, CBaseObject* owner);
}
