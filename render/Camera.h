#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"

#include <istream>
#include <string>

class CGameObject;

namespace GRAPHICS
{
// What a camera reads in one update; gathered from the timer and the object
// manager's tables by Update, handed in directly by tests.
struct SCameraInput
{
    double dt = 0.0;
    int wheel = 0;
    int mouseX = 0;
    int previousMouseX = 0;
    const unsigned char* keys = nullptr; // 256 entries by virtual-key code, or null
    bool Held(int key) const { return keys && key >= 0 && key < 256 && keys[key] != 0; }
};

SCameraInput GatherCameraInput();

// Brings an angle into (-2 pi, 2 pi); a non-finite angle becomes 0.
float WrapAngle(float angle);

// Eye position, view point and velocity; moves by its velocity.
class CCamera : public CBaseObject
{
public:
    using SVector3 = MATH::SVector3<float>;

    CCamera(const std::string& name, const SVector3& position, const SVector3& viewPoint);
    explicit CCamera(std::istream& in);
    CCamera(const CCamera& other) = default;

    void Update() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    virtual void Apply();
    virtual void SetPosition(const SVector3& p);
    virtual void SetViewPoint(const SVector3& p);
    virtual void SetVelocity(const SVector3& v);
    // One update with the given input (Update gathers it).
    virtual void Step(const SCameraInput& input);

    SVector3 mPosition;
    SVector3 mViewPoint;
    SVector3 mVelocity;

protected:
    struct SDefer {};
    explicit CCamera(SDefer) : CBaseObject("") {}
};

// Looks at a target game object. The target is held by name (or as "the
// local player") and looked up again at every use, with its class checked,
// so a removed target is simply no longer found.
class CTrackingCamera : public CCamera
{
public:
    explicit CTrackingCamera(const std::string& name);
    explicit CTrackingCamera(std::istream& in);
    CTrackingCamera(const CTrackingCamera& other) = default;

    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    void Apply() override;
    void Step(const SCameraInput& input) override;

    // The object now held (null when it cannot be found).
    CGameObject* Target() const;
    // Holds this object from now on (null: back to the local player).
    void SetTarget(CGameObject* target);

    std::string mTargetName;   // as read from the block
    std::string mHeldTarget;   // name of the object held; empty: the local player

protected:
    explicit CTrackingCamera(SDefer d) : CCamera(d) {}
};

// Circles its target at an angle, height and radius, kept 10 units above
// the ground; the mouse wheel zooms.
class COrbitalCamera : public CTrackingCamera
{
public:
    COrbitalCamera(const std::string& name, float radius, float verticalOffset, float angle, float angularVelocity);
    explicit COrbitalCamera(std::istream& in);
    COrbitalCamera(const COrbitalCamera& other) = default;

    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    void Apply() override;
    void SetPosition(const SVector3& p) override;
    void SetVelocity(const SVector3&) override {}
    void Step(const SCameraInput& input) override;

    float mAngle = 0.0f;
    float mAngularVelocity = 0.0f;
    float mVerticalOffset = 0.0f;
    float mVerticalVelocity = 0.0f;
    float mRadius = 0.0f;
    float mRadialVelocity = 0.0f;

protected:
    explicit COrbitalCamera(SDefer d) : CTrackingCamera(d) {}
    // Angle, offset and radius of p around the view point; a point straight
    // above or below keeps the previous angle.
    void OrbitFrom(const SVector3& p);
    // Position from angle, offset and radius, then the ground clearance.
    void PlaceEye();
};

// An orbital camera turned by the mouse.
class CSpinningCamera : public COrbitalCamera
{
public:
    CSpinningCamera(const std::string& name, float radius, float verticalOffset, float angle, float extra);
    explicit CSpinningCamera(std::istream& in);
    CSpinningCamera(const CSpinningCamera& other) = default;

    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;
    void Step(const SCameraInput& input) override;

    float mExtra = 0.0f;
};

// Steered by two angles with velocities and accelerations.
class CFreeCamera : public CCamera
{
public:
    CFreeCamera(const std::string& name, const SVector3& position, float horizontalAngle, float verticalAngle);
    explicit CFreeCamera(std::istream& in);
    CFreeCamera(const CFreeCamera& other) = default;

    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void ReadFile(std::istream& in) override;
    // Turns the direction towards p into the two angles; p at the eye keeps
    // the previous angles.
    void SetViewPoint(const SVector3& p) override;
    void Step(const SCameraInput& input) override;

    SVector3 mAcceleration;
    float mHAngle = 0.0f;
    float mHVelocity = 0.0f;
    float mHAcceleration = 0.0f;
    float mVAngle = 0.0f;
    float mVVelocity = 0.0f;
    float mVAcceleration = 0.0f;

protected:
    explicit CFreeCamera(SDefer d) : CCamera(d) {}
};

// A free camera driven by the keyboard: Q/E turn, R/F pitch, W/S forward and
// back, A/D sideways, T/G up and down.
class CFlyingCamera : public CFreeCamera
{
public:
    CFlyingCamera(const std::string& name, const SVector3& position, float horizontalAngle, float verticalAngle);
    explicit CFlyingCamera(std::istream& in);
    CFlyingCamera(const CFlyingCamera& other) = default;

    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;
    void Step(const SCameraInput& input) override;
};
}
