/*
 * Moves a tree node by simple kinematics. Each frame Update steps velocities, position, angles and
 * scale by the master timer's frame time, wraps the angles and then updates the children. The same
 * fields can be set by text commands or read from a block in an object file, and instances are
 * allocated from one pool through the class's own new and delete.
 */
#include "core/GameObject.h"

#include "core/ObjectLinks.h"
#include "core/GameTimer.h"
#include "core/MemoryManager.h"

#include <cmath>

namespace
{
MEMORY::CMemoryManager<CGameObject, 50>& Pool()
{
    // A local static is built on first use, so the pool exists even if an object is created during
    // static initialisation.
    static MEMORY::CMemoryManager<CGameObject, 50> pool("CGameObject Manager");
    return pool;
}

constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
// Below this the wrap subtracts whole turns one at a time, as the game always
// has; above it a float step of 2*pi is lost in rounding (from about 1e8 the
// loop would never end), so the value is reduced in one step first.
constexpr float LOOP_LIMIT = 1024.0f;

float Step(float value, double dt, float rate)
{
    return static_cast<float>(value + dt * static_cast<double>(rate));
}

void StepVector(MATH::SVector3<float>& v, double dt, const MATH::SVector3<float>& rate)
{
    v.x = Step(v.x, dt, rate.x);
    v.y = Step(v.y, dt, rate.y);
    v.z = Step(v.z, dt, rate.z);
}

}

void* CGameObject::operator new(std::size_t size)
{
    return Pool().AllocateSized(size);
}

void CGameObject::operator delete(void* p, std::size_t size)
{
    Pool().ReleaseSized(p, size);
}

CGameObject::CGameObject(const std::string& name, MATH::SVector3<float> position)
    : CBaseObject(name, OBJECT_TYPE_WORLD), mPosition(position)
{
    mState = OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE;
}

CGameObject::CGameObject(const CGameObject& other)
    : CBaseObject(other),
      mPosition(other.mPosition),
      mVelocity(other.mVelocity),
      mAcceleration(other.mAcceleration),
      mAngle(other.mAngle),
      mAngularVelocity(other.mAngularVelocity),
      mAngularAcceleration(other.mAngularAcceleration),
      mScale(other.mScale),
      mScaleRate(other.mScaleRate)
{
}

// The scale starts at 0 here, not at the usual 1, so a block that breaks off before its scale
// leaves the object at scale 0.
CGameObject::CGameObject(std::istream& in) : CBaseObject(std::string(), OBJECT_TYPE_NONE), mScale(0.0f)
{
    ReadFile(in);
}

CGameObject::~CGameObject()
{
    // Done while the object still exists, before its storage goes back to the pool.
    CORE::StopObjectSounds(this);
}

CBaseObject* CGameObject::Clone()
{
    return new CGameObject(*this);
}

float CGameObject::WrapAngle(float angle)
{
    // An infinite angle would keep the loops below running forever, and a NaN would pass through
    // them unchanged.
    if (!std::isfinite(angle))
        return 0.0f;
    // Takes off the nearest whole number of turns in double precision: 2000 is 318 turns plus
    // about 1.947. Smaller angles go through the loops, where 4.0 becomes about -2.283.
    if (std::fabs(angle) > LOOP_LIMIT)
        angle = static_cast<float>(std::remainder(static_cast<double>(angle), 2.0 * M_PI));
    while (angle > PI)
        angle -= TWO_PI;
    while (angle < -PI)
        angle += TWO_PI;
    return angle;
}

void CGameObject::Integrate(double dt)
{
    // The order matters: position uses the velocity just updated. From rest with acceleration 10
    // and dt 0.02, velocity becomes 0.2 and position moves by 0.004 in the same step; the other
    // way round it would not move until the next one.
    StepVector(mVelocity, dt, mAcceleration);
    StepVector(mPosition, dt, mVelocity);
    StepVector(mAngularVelocity, dt, mAngularAcceleration);
    StepVector(mAngle, dt, mAngularVelocity);
    mScale = Step(mScale, dt, mScaleRate);
    mAngle.x = WrapAngle(mAngle.x);
    mAngle.y = WrapAngle(mAngle.y);
    mAngle.z = WrapAngle(mAngle.z);
}

void CGameObject::Update()
{
    Integrate(TIMER::CGameTimer::FrameTime());
    CBaseObject::Update();
}

bool CGameObject::Command(const std::string& line)
{
    static const SFieldCommand<CGameObject, MATH::SVector3<float>> vectors[] = {
        {"position", &CGameObject::mPosition, "Position set."},
        {"velocity", &CGameObject::mVelocity, "Velocity set."},
        {"acceleration", &CGameObject::mAcceleration, "Acceleration set."},
        {"angle", &CGameObject::mAngle, "Angle set."},
        {"avelocity", &CGameObject::mAngularVelocity, "Angular velocity set."},
        {"aacceleration", &CGameObject::mAngularAcceleration, "Angular acceleration set."},
    };
    static const SFieldCommand<CGameObject, float> numbers[] = {
        {"scale", &CGameObject::mScale, "Scaling set."},
        {"scalerate", &CGameObject::mScaleRate, "Scaling rate set."},
    };
    // An empty result means that neither table knows the word, and the line goes on to the base
    // class.
    if (const std::optional<bool> done = RunFieldCommands(*this, line, vectors, numbers))
        return *done;
    return CBaseObject::Command(line);
}

void CGameObject::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    PrintKinematics(sDebugOut, indent, *this);
}

void CGameObject::ReadGameBlock(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);

    MATH::SVector3<float>* vectors[] = {&mPosition, &mVelocity, &mAcceleration,
                                        &mAngle, &mAngularVelocity, &mAngularAcceleration};
    for (MATH::SVector3<float>* v : vectors)
        if (!ReadBlockVector(in, *v))
        {
            // A broken vector: keep what was read so far and let the block's
            // end be found, so the loader stays in step with the file.
            SkipToBlockEnd(in);
            return;
        }
    // Read into locals because a failed extraction can write 0 to its target. A block with a scale
    // but no rate sets the scale and keeps the old rate.
    float scale, rate;
    if (in >> scale)
    {
        mScale = scale;
        if (in >> rate)
            mScaleRate = rate;
    }
    // With failbit still set, the search for the block's end could not read anything.
    in.clear(in.rdstate() & ~std::ios::failbit);
    SkipToBlockEnd(in);
}

void CGameObject::ReadFile(std::istream& in)
{
    ReadGameBlock(in);
}
