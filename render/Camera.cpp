/*
 * Cameras that turn input, scene blocks and text commands into an eye position and a view point,
 * which Apply hands to gluLookAt. Update gathers one SCameraInput and passes it to the virtual
 * Step, where the kinds of camera differ most. Tracking cameras look their target up again at each
 * use; the orbital ones derive the eye from angle, offset and radius around it, while free cameras
 * derive the view point from two angles. In ReadFile a class reads its base class's part first and
 * its own values after it, so the order in the block matters.
 */
#include "render/Camera.h"

#include "render/RenderServices.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <sstream>

namespace GRAPHICS
{
namespace
{
constexpr float kTwoPi = 6.2831855f;

// Reads up to count floats from the text into the fields in order; a number
// that cannot be read leaves its field, and those after it, unchanged.
void ReadFloats(const std::string& text, float* const* fields, int count)
{
    std::istringstream in(text);
    for (int i = 0; i < count; ++i)
    {
        // Parsed into a local because a failed extraction can store 0 in its operand, which would
        // wipe the field.
        float v = 0.0f;
        if (!(in >> v))
            return;
        *fields[i] = v;
    }
}

// Stops in front of the wanted character without consuming it, so the reader that follows still
// sees it. End of input stops the loop too.
void SkipToChar(std::istream& in, char wanted)
{
    while (in && in.peek() != wanted && in.peek() != EOF)
        in.get();
}

// A vector that cannot be parsed leaves v as it was, and the stream's error state is cleared so
// that the reads after it can go on.
void ReadVector(std::istream& in, MATH::SVector3<float>& v)
{
    SkipToChar(in, '(');
    MATH::SVector3<float> read = v;
    if (in >> read)
        v = read;
    else
        in.clear();
}
} // namespace

float WrapAngle(float angle)
{
    // NaN or infinity would otherwise stay for good, since later steps only add to the angle.
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod keeps the sign: 7.0 becomes about 0.717 and -7.0 about -0.717, the same directions as
    // before.
    if (angle > kTwoPi || angle < -kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    return angle;
}

SCameraInput GatherCameraInput()
{
    // The returned input points at this static table, so the pointer stays valid after the call,
    // but the next call overwrites the keys seen through an earlier SCameraInput.
    static unsigned char keys[256];
    for (int k = 0; k < 256; ++k)
        keys[k] = SERVICES::KeyHeld(k) ? 1 : 0;
    SCameraInput input;
    input.dt = SERVICES::FrameTime();
    input.wheel = SERVICES::MouseWheel();
    input.mouseX = SERVICES::MouseX();
    input.previousMouseX = SERVICES::PreviousMouseX();
    input.keys = keys;
    return input;
}

// ---------------------------------------------------------------- CCamera

CCamera::CCamera(const std::string& name, const SVector3& position, const SVector3& viewPoint)
    : CBaseObject(name), mPosition(position), mViewPoint(viewPoint)
{
}

CCamera::CCamera(std::istream& in) : CBaseObject("")
{
    CCamera::ReadFile(in);
}

void CCamera::Update()
{
    Step(GatherCameraInput());
}

void CCamera::Step(const SCameraInput& input)
{
    // The view point stays where it is, so a moving camera keeps looking at the same spot.
    // Velocity (10, 0, 0) with dt 0.5 moves the eye 5 along x.
    mPosition += mVelocity * static_cast<float>(input.dt);
}

CBaseObject* CCamera::Clone()
{
    return new CCamera(*this);
}

void CCamera::Apply()
{
    // gluLookAt multiplies onto the current GL matrix, so the caller must have selected and reset
    // it. Up is +y, so looking straight up or down gives no usable view.
    gluLookAt(mPosition.x, mPosition.y, mPosition.z, mViewPoint.x, mViewPoint.y, mViewPoint.z, 0, 1, 0);
}

void CCamera::SetPosition(const SVector3& p)
{
    mPosition = p;
}

void CCamera::SetViewPoint(const SVector3& p)
{
    mViewPoint = p;
}

void CCamera::SetVelocity(const SVector3& v)
{
    mVelocity = v;
}

// Numbers left out keep their value: "position 1 2" changes x and y only. A derived class tests
// its own words first and passes the others down to here.
bool CCamera::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "position")
    {
        float* fields[] = {&mPosition.x, &mPosition.y, &mPosition.z};
        ReadFloats(CommandRest(line), fields, 3);
        DebugLine("Position set.");
        return true;
    }
    if (word == "viewpoint")
    {
        SVector3 p = mViewPoint;
        float* fields[] = {&p.x, &p.y, &p.z};
        ReadFloats(CommandRest(line), fields, 3);
        mViewPoint = p;
        // The virtual call lets a free camera recompute its angles; without it the next Step would
        // put the view point back where the old angles aim.
        SetViewPoint(p);
        DebugLine("Viewpoint set.");
        return true;
    }
    return CBaseObject::Command(line);
}

void CCamera::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Position: " << mPosition << std::endl;
    sDebugOut << DebugIndent(indent + 1) << "View Point: " << mViewPoint << std::endl;
}

void CCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    ReadVector(in, mPosition);
    ReadVector(in, mViewPoint);
    SkipToBlockEnd(in);
}

// -------------------------------------------------------- CTrackingCamera

CTrackingCamera::CTrackingCamera(const std::string& name) : CCamera(name, SVector3(), SVector3())
{
}

// SDefer picks a base constructor that reads nothing. The base's stream constructor would consume
// input before ReadFile below could read the whole block from its opening.
CTrackingCamera::CTrackingCamera(std::istream& in) : CCamera(SDefer{})
{
    CTrackingCamera::ReadFile(in);
}

CBaseObject* CTrackingCamera::Clone()
{
    return new CTrackingCamera(*this);
}

CGameObject* CTrackingCamera::Target() const
{
    return mHeldTarget.empty() ? SERVICES::LocalPlayer() : SERVICES::FindGameObject(mHeldTarget);
}

void CTrackingCamera::SetTarget(CGameObject* target)
{
    mHeldTarget = target ? SERVICES::GameObjectName(target) : std::string();
}

// CCamera::Step is not called, so mVelocity does not move the eye here; only the view point
// follows the target. If the target's state is not available, the last view point stays.
void CTrackingCamera::Step(const SCameraInput&)
{
    SVector3 position;
    if (SERVICES::GameObjectState(Target(), &position, nullptr))
        mViewPoint = position;
}

void CTrackingCamera::Apply()
{
    // Fetched again here because the target may have moved between Step and drawing.
    SVector3 position;
    if (SERVICES::GameObjectState(Target(), &position, nullptr))
        mViewPoint = position;
    CCamera::Apply();
}

bool CTrackingCamera::Command(const std::string& line)
{
    if (CommandWord(line) == "target")
    {
        std::string name;
        if (!QuotedArgument(line, name))
        {
            DebugLine("No target specified.");
            return true;
        }
        CGameObject* target = SERVICES::FindGameObject(name);
        if (!target)
        {
            DebugLine("Target not found.");
            return true;
        }
        SetTarget(target);
        // For an orbital camera this virtual call derives angle, offset and radius around the new
        // target from the present eye, so the orbit starts from where the camera already is.
        SetPosition(mPosition);
        DebugLine("New target set.");
        return true;
    }
    return CCamera::Command(line);
}

void CTrackingCamera::PrintDebug(int indent)
{
    CCamera::PrintDebug(indent);
    CGameObject* target = Target();
    sDebugOut << DebugIndent(indent + 1) << "Target: " << (target ? SERVICES::GameObjectName(target) : std::string("NONE"))
              << std::endl;
}

void CTrackingCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CCamera::ReadFile(in);
    ReadQuoted(in, mTargetName);
    SkipToBlockEnd(in);
}

// --------------------------------------------------------- COrbitalCamera

COrbitalCamera::COrbitalCamera(const std::string& name, float radius, float verticalOffset, float angle,
                               float angularVelocity)
    : CTrackingCamera(name)
{
    mRadius = radius;
    mVerticalOffset = verticalOffset;
    mAngle = angle;
    mAngularVelocity = angularVelocity;
}

COrbitalCamera::COrbitalCamera(std::istream& in) : CTrackingCamera(SDefer{})
{
    COrbitalCamera::ReadFile(in);
}

CBaseObject* COrbitalCamera::Clone()
{
    return new COrbitalCamera(*this);
}

// Inverse of PlaceEye, apart from the ground clearance. With p at (3, 5, 4) from the view point,
// the offset is 5, the radius sqrt(9 + 16) = 5 and the angle atan2(0.6, 0.8), about 0.644;
// PlaceEye turns these back into (3, 5, 4).
void COrbitalCamera::OrbitFrom(const SVector3& p)
{
    const SVector3 d = p - mViewPoint;
    mVerticalOffset = d.y;
    const float radius = std::sqrt(d.x * d.x + d.z * d.z);
    mRadius = radius;
    if (radius > 0.0f && std::isfinite(radius))
        mAngle = std::atan2(d.x / radius, d.z / radius);
}

void COrbitalCamera::SetPosition(const SVector3& p)
{
    SVector3 position;
    // The view point has to be current first, as OrbitFrom measures from it.
    if (SERVICES::GameObjectState(Target(), &position, nullptr))
        mViewPoint = position;
    OrbitFrom(p);
}

void COrbitalCamera::PlaceEye()
{
    const float s = std::sin(mAngle), c = std::cos(mAngle);
    mPosition = SVector3(mViewPoint.x + s * mRadius, mViewPoint.y + mVerticalOffset, mViewPoint.z + c * mRadius);
    float ground = 0.0f;
    if (SERVICES::GroundHeight(mPosition.x, mPosition.z, &ground))
    {
        // Only the eye is raised, not mVerticalOffset, so the camera returns to its orbit height
        // once the ground falls away. Ground at 3 and an orbit height of 8 put the eye at 13.
        const float floor = ground + 10.0f;
        if (floor > mPosition.y)
            mPosition.y = floor;
    }
}

void COrbitalCamera::Apply()
{
    SVector3 position;
    if (SERVICES::GameObjectState(Target(), &position, nullptr))
        mViewPoint = position;
    // Placing the eye again after the refresh carries it along with the target; otherwise only the
    // view point would move and the distance would change.
    PlaceEye();
    CCamera::Apply();
}

void COrbitalCamera::Step(const SCameraInput& input)
{
    const float dt = static_cast<float>(input.dt);
    if (input.wheel != 0)
    {
        const float length = std::sqrt(mVerticalOffset * mVerticalOffset + mRadius * mRadius);
        // Zoom scales radius and offset by one factor, so the slope of the view is kept. Radius 40
        // and offset 30 give length 50; wheel 2 makes it 47, a factor of 0.94, hence 37.6 and
        // 28.2. A result outside 20 to 100 is ignored, not clamped.
        const float zoomed = length - 1.5f * static_cast<float>(input.wheel);
        if (zoomed > 20.0f && zoomed < 100.0f && length > 0.0f)
        {
            mRadius *= zoomed / length;
            mVerticalOffset *= zoomed / length;
        }
    }

    SVector3 targetPosition, targetVelocity;
    const bool hasTarget = SERVICES::GameObjectState(Target(), &targetPosition, &targetVelocity);
    if (hasTarget)
        mViewPoint = targetPosition;

    mAngle = WrapAngle(mAngle + dt * mAngularVelocity);
    mVerticalOffset += dt * mVerticalVelocity;
    mRadius += dt * mRadialVelocity;
    // Written as a negated test so that NaN is caught as well. A small positive radius keeps the
    // eye off the vertical line through the view point, where gluLookAt has no usable up
    // direction.
    if (!(mRadius > 0.0f))
        mRadius = 0.01f;

    const float s = std::sin(mAngle), c = std::cos(mAngle);
    const float t = mRadius * mAngularVelocity;
    // The time derivative of the orbit position in PlaceEye: t is the speed along the circle, and
    // the radial part points outwards. Adding the target's velocity below makes it a velocity in
    // world space; the ground clearance is not included.
    mVelocity = SVector3(t * c + s * mRadialVelocity, mVerticalVelocity, c * mRadialVelocity - t * s);
    if (hasTarget)
        mVelocity += targetVelocity;
    // The eye comes from the orbit values, not from adding mVelocity * dt, so mVelocity serves
    // only those who read it, such as GetCamera in the core links.
    PlaceEye();
}

bool COrbitalCamera::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "hangle")
    {
        float* fields[] = {&mAngle};
        ReadFloats(CommandRest(line), fields, 1);
        DebugLine("Horizontal angle set.");
        return true;
    }
    if (word == "havelocity")
    {
        float* fields[] = {&mAngularVelocity};
        ReadFloats(CommandRest(line), fields, 1);
        DebugLine("Horizontal angular velocity set.");
        return true;
    }
    return CTrackingCamera::Command(line);
}

void COrbitalCamera::PrintDebug(int indent)
{
    CTrackingCamera::PrintDebug(indent);
    const std::string pad = DebugIndent(indent + 1);
    sDebugOut << pad << "Horizontal angle: " << mAngle << std::endl;
    sDebugOut << pad << "Horizontal velocity: " << mAngularVelocity << std::endl;
    sDebugOut << pad << "Vertical offset: " << mVerticalOffset << std::endl;
    sDebugOut << pad << "Vertical velocity: " << mVerticalVelocity << std::endl;
    sDebugOut << pad << "Radius: " << mRadius << std::endl;
    sDebugOut << pad << "Radial Velocity: " << mRadialVelocity << std::endl;
}

void COrbitalCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CTrackingCamera::ReadFile(in);
    // Blocks are read on the level loader thread: the orbit is taken around
    // the block's own view point, and the target is looked up by the first
    // update on the main thread.
    OrbitFrom(mPosition);
    // A block without a readable number keeps the present velocity; clearing the error lets
    // SkipToBlockEnd read on.
    float velocity = 0.0f;
    if (in >> velocity)
        mAngularVelocity = velocity;
    else
        in.clear();
    SkipToBlockEnd(in);
}

// -------------------------------------------------------- CSpinningCamera

CSpinningCamera::CSpinningCamera(const std::string& name, float radius, float verticalOffset, float angle,
                                 float extra)
    : COrbitalCamera(name, radius, verticalOffset, angle, 0.0f)
{
    mExtra = extra;
}

CSpinningCamera::CSpinningCamera(std::istream& in) : COrbitalCamera(SDefer{})
{
    mRadius = 1.0f;
    CSpinningCamera::ReadFile(in);
}

CBaseObject* CSpinningCamera::Clone()
{
    return new CSpinningCamera(*this);
}

void CSpinningCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    COrbitalCamera::ReadFile(in);
    float extra = 0.0f;
    if (in >> extra)
        mExtra = extra;
    else
        in.clear();
    SkipToBlockEnd(in);
}

void CSpinningCamera::Step(const SCameraInput& input)
{
    // Mouse travel becomes the angular velocity, so 30 units of travel at dt 0.02 turn the camera
    // by 0.6 radians. It is overwritten at each Step, and a resting mouse gives 0.
    mAngularVelocity = static_cast<float>(input.mouseX - input.previousMouseX);
    COrbitalCamera::Step(input);
}

// ------------------------------------------------------------ CFreeCamera

CFreeCamera::CFreeCamera(const std::string& name, const SVector3& position, float horizontalAngle,
                         float verticalAngle)
    : CCamera(name, position,
              SVector3(position.x + std::cos(horizontalAngle), position.y + std::sin(verticalAngle),
                       position.z + std::sin(horizontalAngle)))
{
    mHAngle = horizontalAngle;
    mVAngle = verticalAngle;
}

CFreeCamera::CFreeCamera(std::istream& in) : CCamera(SDefer{})
{
    CFreeCamera::ReadFile(in);
}

CBaseObject* CFreeCamera::Clone()
{
    return new CFreeCamera(*this);
}

void CFreeCamera::SetViewPoint(const SVector3& p)
{
    mViewPoint = p;
    const SVector3 d = p - mPosition;
    const double length = std::sqrt(d.LengthSquaredD());
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const SVector3 n = d / static_cast<float>(length);
    // Rounding in the division can push n.y just past 1 or -1, where asin returns NaN; hence the
    // clamp.
    float vertical = std::asin(std::fmax(-1.0f, std::fmin(1.0f, n.y)));
    // Holds the angle about 0.001 short of pi / 2, the same limit as in Step.
    if (vertical >= 1.5707964f)
        vertical = 1.5697963f;
    else if (vertical <= -1.5707964f)
        vertical = -1.5697963f;
    mVAngle = vertical;
    // Same convention as Step: 0 looks along +z and pi / 2 along +x.
    mHAngle = std::atan2(n.x, n.z);
}

void CFreeCamera::Step(const SCameraInput& input)
{
    const float dt = static_cast<float>(input.dt);
    // Velocities are advanced before the values they drive, so an acceleration acts within the
    // same step: from rest, acceleration 2 and dt 0.5 give velocity 1 and an angle change of 0.5.
    mHVelocity += dt * mHAcceleration;
    mHAngle += dt * mHVelocity;
    mVVelocity += dt * mVAcceleration;
    mHAngle = WrapAngle(mHAngle);
    mVAngle += dt * mVVelocity;
    // NaN would pass both limit tests below, so it is removed first.
    if (!std::isfinite(mVAngle))
        mVAngle = 0.0f;
    if (mVAngle >= 1.5707964f)
        mVAngle = 1.5697963f;
    else if (mVAngle <= -1.5707964f)
        mVAngle = -1.5697963f;
    mVelocity += mAcceleration * dt;
    mPosition += mVelocity * dt;
    // Built last, from the final position and angles. A view point written straight into
    // mViewPoint lasts only until this line; SetViewPoint changes the angles too.
    mViewPoint = mPosition + SVector3(std::sin(mHAngle), std::sin(mVAngle), std::cos(mHAngle));
}

bool CFreeCamera::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    const std::string rest = CommandRest(line);
    struct SAngleCommand
    {
        const char* word;
        float* field;
        const char* reply;
    };
    // The table holds pointers into this object, so it must be built for each call and cannot be
    // static.
    const SAngleCommand angles[] = {
        {"hangle", &mHAngle, "Horizontal angle set."},
        {"havelocity", &mHVelocity, "Horizontal angular velocity set."},
        {"haacceleration", &mHAcceleration, "Horizontal angular acceleration set."},
        {"vangle", &mVAngle, "Vertical angle set."},
        {"vavelocity", &mVVelocity, "Vertical angular velocity set."},
        {"vaacceleration", &mVAcceleration, "Vertical angular acceleration set."},
    };
    for (const SAngleCommand& c : angles)
    {
        if (word == c.word)
        {
            float* fields[] = {c.field};
            ReadFloats(rest, fields, 1);
            DebugLine(c.reply);
            return true;
        }
    }
    if (word == "acceleration")
    {
        float* fields[] = {&mAcceleration.x, &mAcceleration.y, &mAcceleration.z};
        ReadFloats(rest, fields, 3);
        SetViewPoint(mViewPoint);
        DebugLine("Acceleration set.");
        return true;
    }
    return CCamera::Command(line);
}

void CFreeCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CCamera::ReadFile(in);
    // CCamera::ReadFile stores the view point without touching the angles; they are derived here
    // so that the first Step keeps the aim given in the block.
    SetViewPoint(mViewPoint);
    SkipToBlockEnd(in);
}

// ---------------------------------------------------------- CFlyingCamera

CFlyingCamera::CFlyingCamera(const std::string& name, const SVector3& position, float horizontalAngle,
                             float verticalAngle)
    : CFreeCamera(name, position, horizontalAngle, verticalAngle)
{
}

CFlyingCamera::CFlyingCamera(std::istream& in) : CFreeCamera(SDefer{})
{
    CFlyingCamera::ReadFile(in);
}

CBaseObject* CFlyingCamera::Clone()
{
    return new CFlyingCamera(*this);
}

void CFlyingCamera::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CFreeCamera::ReadFile(in);
    SkipToBlockEnd(in);
}

void CFlyingCamera::Step(const SCameraInput& input)
{
    constexpr float P = 1.5707964f;
    // Set afresh from the keys, so turning ends on release and opposite keys cancel. P is pi / 2,
    // a quarter turn per unit of dt.
    mHVelocity = (input.Held('Q') ? P : 0.0f) - (input.Held('E') ? P : 0.0f);
    mVVelocity = (input.Held('F') ? -P : 0.0f) + (input.Held('R') ? P : 0.0f);
    // Both directions use the angles from before this step's turn, which CFreeCamera::Step applies
    // afterwards.
    const SVector3 forward =
        SVector3(std::sin(mHAngle), std::sin(mVAngle), std::cos(mHAngle)).Normalized();
    const SVector3 side = SVector3(std::cos(mHAngle), 0.0f, -std::sin(mHAngle)).Normalized();
    // Starting from zero stops the camera once the keys are released. Forward and side are at
    // right angles, so W with A gives 64 * sqrt(2), about 90.5.
    mVelocity = SVector3();
    if (input.Held('W'))
        mVelocity += forward * 64.0f;
    if (input.Held('S'))
        mVelocity += forward * -64.0f;
    if (input.Held('A'))
        mVelocity += side * 64.0f;
    if (input.Held('D'))
        mVelocity += side * -64.0f;
    if (input.Held('T'))
        mVelocity.y += 20.0f;
    if (input.Held('G'))
        mVelocity.y -= 20.0f;
    // Has to come last, because it integrates the velocities set above.
    CFreeCamera::Step(input);
}
}
