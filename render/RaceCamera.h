#pragma once
#include "core/math/Matrix.h"
#include "render/Camera.h"

class CWorldObject;

namespace GRAPHICS
{
// What the chase camera reads of its car in one update.
struct SRaceTarget
{
    MATH::SVector3<float> position;
    MATH::SVector3<float> velocity;
    float yaw = 0.0f;            // the object's own y angle
    bool isWorldObject = false;
    float autoRighting = 0.0f;   // the car's "AutoRighting" flag
    bool hasBody = false;
    MATH::SMatrix16 orientation; // the rigid body's
    float yawRate = 0.0f;        // y of the body owner's angular velocity
};

// The chase camera of a race ("RacerCamera"): an orbital camera that swings
// after its car's heading with an angular speed and an acceleration that
// grow with how far it is off, so it lags in fast turns and settles gently.
// It also sets the game world's motion blur from the car's speed.
class CRaceCamera : public COrbitalCamera
{
public:
    CRaceCamera(const std::string& name, float radius, float verticalOffset, float angle);
    explicit CRaceCamera(std::istream& in);
    CRaceCamera(const CRaceCamera& other) = default;

    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;
    void Step(const SCameraInput& input) override;

    // One update towards a target in the given state (Step reads the state
    // of the object it holds and calls this).
    void Chase(const SCameraInput& input, const SRaceTarget& target);
    // The heading the camera aims for; a car standing on its nose or tail
    // has none and keeps the last one.
    float DesiredAngle(const SRaceTarget& target);

    // The last desired angle, for cars without a horizontal heading.
    float mDesiredAngle = 0.0f;
};

// b - a reduced into (-pi, pi]; 0 when either is not finite.
float WrapAngle(float a, float b);
// The two turning polynomials of the heading error a (radians): the target
// angular speed and the limit of the angular acceleration, before clamping.
float ChaseSpeed(float a);
float ChaseAcceleration(float a);
// The blur intensity for a car speed: 0.005 per unit, at most 0.65.
float ChaseBlur(float speed);

// Points the level's "RacerCamera" at a new car, keeping its offset as it
// jumps. Null, or a level without that camera, changes nothing.
void SetRacerCameraTarget(CWorldObject* object);
}
