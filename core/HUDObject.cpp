/*
 * Creates HUD nodes, reads them from text blocks, and runs, draws and commands them. Memory comes
 * from one pool through the class's operator new and delete. Update runs the behaviours before the
 * base update, so motion they write is already in place; Draw wraps the base drawing in a
 * transform made from the current fields.
 */
#include "core/HUDObject.h"

#include "core/ObjectLinks.h"
#include "core/Kinematics.h"
#include "core/MemoryManager.h"
#include "core/WorldObject.h"

namespace
{
MEMORY::CMemoryManager<CHUDObject, 50>& Pool()
{
    // A local static is built by the first call, so an allocation during another file's static
    // initialisation finds the pool ready.
    static MEMORY::CMemoryManager<CHUDObject, 50> pool("CHUDObject Manager");
    return pool;
}
}

void* CHUDObject::operator new(std::size_t size)
{
    return Pool().AllocateSized(size);
}

void CHUDObject::operator delete(void* p, std::size_t size)
{
    Pool().ReleaseSized(p, size);
}

CHUDObject::CHUDObject(const std::string& name, MATH::SVector2<float> position)
    : CBaseObject(name, OBJECT_TYPE_NONE), mPosition(position)
{
}

// A field left out of this list would silently take its default in every clone.
CHUDObject::CHUDObject(const CHUDObject& other)
    : CBaseObject(other),
      CBehaviorOwner(other),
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

CHUDObject::CHUDObject(std::istream& in) : CBaseObject(std::string(), OBJECT_TYPE_NONE)
{
    // A virtual call in a constructor stops at this class: a derived ReadFile is not run from
    // here.
    ReadFile(in);
}

CHUDObject::~CHUDObject() = default;

CBaseObject* CHUDObject::Clone()
{
    return new CHUDObject(*this);
}

void CHUDObject::SetGraphicsObject(const std::string& name)
{
    LinkGraphicsTemplate(this, name);
}

void CHUDObject::Update()
{
    // Every behaviour runs each frame, even one flagged removed during this
    // walk; the flagged ones are gone before the next.
    mBehaviors.Walk(this, false);
    mBehaviors.EraseRemoved();
    CBaseObject::Update();
}

void CHUDObject::Draw()
{
    CORE::PushMatrix();
    CORE::Translate(mPosition.x, mPosition.y, 0.0f);
    if (!(mScale == MATH::SVector2<float>(1.0f, 1.0f)))
        CORE::Scale(mScale.x, mScale.y, 1.0f);
    // The angle is in radians: pi/2 is passed as 90. With an unequal scale such as (2, 1),
    // swapping Scale and Rotate would change the picture.
    if (mAngle != 0.0f)
        CORE::Rotate(mAngle * CORE::RADIANS_TO_DEGREES, 0.0f, 0.0f, 1.0f);
    CBaseObject::Draw();
    CORE::PopMatrix();
}

bool CHUDObject::Command(const std::string& line)
{
    static const SFieldCommand<CHUDObject, MATH::SVector2<float>> vectors[] = {
        {"position", &CHUDObject::mPosition, "Position set."},
        {"velocity", &CHUDObject::mVelocity, "Velocity set."},
        {"acceleration", &CHUDObject::mAcceleration, "Acceleration set."},
        {"scale", &CHUDObject::mScale, "Scaling set."},
        {"scalerate", &CHUDObject::mScaleRate, "Scaling rate set."},
    };
    static const SFieldCommand<CHUDObject, float> numbers[] = {
        {"angle", &CHUDObject::mAngle, "Angle set."},
        {"avelocity", &CHUDObject::mAngularVelocity, "Angular velocity set."},
        {"aacceleration", &CHUDObject::mAngularAcceleration, "Angular acceleration set."},
    };
    // An optional holding false still tests true: "scale 2" prints its usage and returns false
    // here; only words in neither table reach the base class.
    if (const std::optional<bool> done = RunFieldCommands(*this, line, vectors, numbers))
        return *done;
    return CBaseObject::Command(line);
}

void CHUDObject::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    PrintKinematics(sDebugOut, indent, *this);
}

void CHUDObject::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);

    bool ok = ReadBlockVector(in, mPosition) && ReadBlockVector(in, mVelocity) && ReadBlockVector(in, mAcceleration);
    if (ok)
    {
        // Locals make the three angles change together: "1 2 x" leaves all of them untouched.
        float angle, velocity, acceleration;
        if (in >> angle >> velocity >> acceleration)
        {
            mAngle = angle;
            mAngularVelocity = velocity;
            mAngularAcceleration = acceleration;
            ok = ReadBlockVector(in, mScale) && ReadBlockVector(in, mScaleRate);
        }
        else
        {
            // While failbit is set no further read succeeds, so it is cleared for SkipToBlockEnd;
            // eofbit and badbit stay.
            in.clear(in.rdstate() & ~std::ios::failbit);
            ok = false;
        }
    }
    if (!ok)
    {
        // Vectors read before the break keep their new values; graphics and behaviours are
        // skipped.
        SkipToBlockEnd(in);
        return;
    }
    std::string graphicsName;
    if (!ReadQuoted(in, graphicsName))
        return;
    SetGraphicsObject(graphicsName);
    ReadGraphicsCommands(in, mChild);
    AddBehaviorsFromFile(*this, mName, ReadToQuote(in));
    SkipToBlockEnd(in);
}
