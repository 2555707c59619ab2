/*
 * Gives a 3D object its life cycle: pooled memory, reading from a level file, cloning, the
 * per-frame update and drawing. ReadFile fills the object in file order and links a cloned
 * graphics template below it; Clone then copies the result, physics object included. In each
 * Update the behaviours run before the movement, which comes either from the physics object or
 * from the base class kinematics, and Draw takes its rotation from the same source. The physics
 * object has one owner, so the setter, the clearing method and the destructor all work on that
 * single pointer.
 */
#include "core/WorldObject.h"

#include "core/ObjectLinks.h"
#include "core/IDManager.h"
#include "core/MemoryManager.h"

#include <cmath>

namespace
{
MEMORY::CMemoryManager<CWorldObject, 50>& Pool()
{
    // Built on the first call, so the pool exists even when the first object is created by another
    // file's static initialiser.
    static MEMORY::CMemoryManager<CWorldObject, 50> pool("CWorldObject Manager");
    return pool;
}
}

void LinkGraphicsTemplate(CBaseObject* owner, const std::string& name)
{
    // Objects made from network messages may come before any level has set
    // a template root: they simply get no graphics object.
    CBaseObject* root = CORE::TemplateRoot();
    if (!root || name.empty())
        return;
    CBaseObject* graphicsTemplate = root->FindObject(name);
    if (!graphicsTemplate)
        return;
    if (CBaseObject* copy = graphicsTemplate->Clone())
        owner->LinkNewChildren(copy);
}

// Leaves the stream just behind the opening quote of the next item, so the caller reads on with
// ReadToQuote and not with ReadQuoted. With a null graphics object the commands are still
// consumed, which keeps the stream in step.
void ReadGraphicsCommands(std::istream& in, CBaseObject* graphics)
{
    int c;
    while ((c = (in >> std::ws, in.get())) != EOF)
    {
        if (c == '"')
            return;
        if (c != '/')
            continue;
        std::string command;
        while ((c = in.get()) != EOF && c != '/')
            command += static_cast<char>(c);
        if (graphics)
            graphics->Command(command);
    }
}

// For example "/A/B" gives "/A" and "B", and "A//B/" gives "A" and "B".
std::list<std::string> SplitBehaviorNames(const std::string& text)
{
    // A "/" as the very first character belongs to the first name; after
    // that every "/" separates, and empty names are dropped.
    std::list<std::string> names;
    size_t start = 0;
    while (start < text.size())
    {
        // Searching from start + 1 is what keeps a leading "/" inside the first name.
        size_t slash = text.find('/', start + 1);
        if (slash == std::string::npos)
            slash = text.size();
        if (slash > start)
            names.push_back(text.substr(start, slash - start));
        start = slash + 1;
        while (start < text.size() && text[start] == '/')
            ++start;
    }
    return names;
}

void AddBehaviorsFromFile(CBehaviorOwner& owner, const std::string& ownerName, const std::string& list)
{
    for (const std::string& name : SplitBehaviorNames(list))
        if (!owner.AddBehavior(name))
            DebugLine("Object \"" + ownerName + "\": unknown behavior \"" + name + "\"; it is left out.");
}

// The size is passed on because derived classes inherit these operators and may be larger than
// CWorldObject.
void* CWorldObject::operator new(std::size_t size)
{
    return Pool().AllocateSized(size);
}

void CWorldObject::operator delete(void* p, std::size_t size)
{
    Pool().ReleaseSized(p, size);
}

CWorldObject::CWorldObject(const std::string& name, MATH::SVector3<float> position)
    : CGameObject(name, position)
{
}

// mPhysicsObject starts as null and gets its own clone with this object as owner. Copying the
// pointer would make both destructors destroy the same physics object.
CWorldObject::CWorldObject(const CWorldObject& other)
    : CGameObject(other), CBehaviorOwner(other), mSendWorldUpdate(other.mSendWorldUpdate)
{
    if (other.mPhysicsObject)
        mPhysicsObject = CORE::ClonePhysicsObject(other.mPhysicsObject, this);
}

CWorldObject::CWorldObject(std::istream& in) : CGameObject(std::string(), MATH::SVector3<float>())
{
    // During construction this call reaches CWorldObject's ReadFile even when a derived class is
    // being built, so a derived class must read its own data itself.
    ReadFile(in);
}

CWorldObject::~CWorldObject()
{
    ID::CIDManager::Instance().Unregister(this);
    ClearPhysicsObject();
    // The behaviours go with mBehaviors, the children with the base class.
}

CBaseObject* CWorldObject::Clone()
{
    return new CWorldObject(*this);
}

void CWorldObject::Update()
{
    mBehaviors.EraseRemoved();
    mBehaviors.Walk(this, true);
    // Tested after the walk, because a behaviour may have set or cleared the physics object. With
    // one, CGameObject::Update is bypassed so that the object is not moved a second time by its
    // own kinematics; the children are still updated.
    if (mPhysicsObject)
    {
        CORE::SimulatePhysicsObject(mPhysicsObject);
        CBaseObject::Update();
    }
    else
        CGameObject::Update();
}

void CWorldObject::Draw()
{
    CBaseObject* graphics = mChild;
    if (!graphics)
        return;
    // The graphics child decides in which of the two passes the whole object is drawn. All early
    // returns stand before PushMatrix, so pushes and pops stay paired.
    if (CORE::IsTransparent(graphics) != CORE::TransparentPass())
        return;
    const float radius = CORE::GraphicsRadius(graphics);
    // A radius of 0 switches the frustum test off, and the object is drawn wherever it is.
    if (radius != 0.0f && !CORE::InFrustum(mPosition, radius))
        return;
    CORE::PushMatrix();
    CORE::Translate(mPosition.x, mPosition.y, mPosition.z);
    if (mScale != 1.0f)
        CORE::Scale(mScale, mScale, mScale);
    MATH::SMatrix16 r;
    // An object with a physics object never falls back to mAngle: if the body yields no
    // orientation, it is drawn unrotated.
    if (mPhysicsObject && CORE::GetBodyOrientation(mPhysicsObject, r))
        CORE::MultMatrix(r);
    else if (!mPhysicsObject)
    {
        if (mAngle.x != 0.0f)
            CORE::Rotate(mAngle.x * CORE::RADIANS_TO_DEGREES, 1.0f, 0.0f, 0.0f);
        if (mAngle.y != 0.0f)
            CORE::Rotate(mAngle.y * CORE::RADIANS_TO_DEGREES, 0.0f, 1.0f, 0.0f);
        if (mAngle.z != 0.0f)
            CORE::Rotate(mAngle.z * CORE::RADIANS_TO_DEGREES, 0.0f, 0.0f, 1.0f);
    }
    CBaseObject::Draw();
    CORE::PopMatrix();
}

void CWorldObject::SetGraphicsObject(const std::string& name)
{
    LinkGraphicsTemplate(this, name);
}

bool CWorldObject::OrientationFromDirection(const MATH::SVector3<float>& direction, MATH::SMatrix16& out)
{
    // Doubles keep the squares finite: a component of 1e30 squares to 1e60, which a float cannot
    // hold.
    const double x = direction.x, y = direction.y, z = direction.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length is rejected too.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    // The facing direction flattened onto the ground plane; y stays up. A
    // direction (almost) along y has no heading, so it gives no orientation.
    const double horizontal = std::sqrt(x * x + z * z);
    if (horizontal <= length * 1e-6)
        return false;
    const double dx = x / horizontal, dz = z / horizontal;
    // r = up x d
    const float rx = static_cast<float>(dz), rz = static_cast<float>(-dx);
    // The third column is the flattened direction, so the model's +z axis turns towards it.
    // Direction (3, 5, 4) has horizontal length 5, giving d = (0.6, 0, 0.8) and r = (0.8, 0,
    // -0.6); direction (0, 0, 1) gives the identity.
    out.Set(MATH::SVector4<float>(rx, 0.0f, static_cast<float>(dx), 0.0f),
            MATH::SVector4<float>(0.0f, 1.0f, 0.0f, 0.0f),
            MATH::SVector4<float>(rz, 0.0f, static_cast<float>(dz), 0.0f),
            MATH::SVector4<float>(0.0f, 0.0f, 0.0f, 1.0f));
    return true;
}

void CWorldObject::SetPhysicsObject(const std::string& templateName)
{
    // The old physics object goes first in every case, so an empty or unknown template name leaves
    // the object without one.
    ClearPhysicsObject();
    if (templateName.empty())
        return;
    mPhysicsObject = CORE::CreatePhysicsObject(templateName, this);
    if (!mPhysicsObject || mAngle == MATH::SVector3<float>())
        return;
    MATH::SMatrix16 r;
    // mAngle is taken as a facing direction here, whereas Draw reads it as radians for objects
    // without a physics object. A zero or vertical one keeps the orientation the body was created
    // with.
    if (OrientationFromDirection(mAngle, r))
        CORE::SetBodyOrientation(mPhysicsObject, r);
}

void CWorldObject::ClearPhysicsObject()
{
    if (!mPhysicsObject)
        return;
    CORE::DestroyPhysicsObject(mPhysicsObject);
    mPhysicsObject = nullptr;
}

MATH::SMatrix16 CWorldObject::MatrixToModelSpace() const
{
    double inverseScale = 1.0;
    if (mScale != 0.0f && std::isfinite(1.0 / mScale))
        inverseScale = 1.0 / mScale;
    const float s = static_cast<float>(inverseScale);
    // The drawing places a model point m at p + R (scale m), so a world point
    // x lies at R^-1 (x - p) / scale: the offset is scaled with the point.
    // Unscaled, a scaled object's model space would miss it by p (1 - 1/scale).
    MATH::SMatrix16 t;
    // With scale 2 and position x = 10, s is 0.5 and the offset -5, so world x = 14 becomes model
    // x = 2, matching 10 + 2 * 2.
    t.Set(MATH::SVector4<float>(s, 0.0f, 0.0f, -mPosition.x * s),
          MATH::SVector4<float>(0.0f, s, 0.0f, -mPosition.y * s),
          MATH::SVector4<float>(0.0f, 0.0f, s, -mPosition.z * s), MATH::SVector4<float>(0.0f, 0.0f, 0.0f, 1.0f));
    MATH::SMatrix16 r;
    MATH::SMatrix16 inverse;
    // The product applies t first and then undoes the rotation, the reverse of the drawing order.
    if (mPhysicsObject && CORE::GetBodyOrientation(mPhysicsObject, r) && MATH::Invert(r, inverse))
        return inverse * t;
    return t;
}

void CWorldObject::SetSendWorldUpdate(const std::string& name)
{
    mSendWorldUpdate = CORE::GetSendWorldFN(name);
}

void CWorldObject::SendWorldUpdate()
{
    if (mSendWorldUpdate)
        mSendWorldUpdate(this);
}

// True means the word was recognised, even if its argument was missing or unknown; other words go
// on to the base class.
bool CWorldObject::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "resetmomentum")
    {
        if (mPhysicsObject)
        {
            CORE::InitBody(mPhysicsObject);
            mVelocity = MATH::SVector3<float>();
            mAngularVelocity = MATH::SVector3<float>();
        }
        else
            mVelocity = MATH::SVector3<float>();
        DebugLine("Momentum reset.");
        return true;
    }
    if (word == "behavior")
    {
        std::string name;
        if (!QuotedArgument(line, name))
        {
            DebugLine("No behavior specified");
            return true;
        }
        if (!AddBehavior(name))
        {
            DebugLine("Unknown behavior \"" + name + "\"");
            return true;
        }
        DebugLine("New Behavior set.");
        return true;
    }
    return CGameObject::Command(line);
}

void CWorldObject::PrintDebug(int indent)
{
    CGameObject::PrintDebug(indent);
    if (!mPhysicsObject)
        return;
    const std::string pad = DebugIndent(indent + 1);
    sDebugOut << pad << "Physics Object: " << std::endl;
    CORE::DebugBody(mPhysicsObject, indent + 1);
}

void CWorldObject::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    // The base part must be read before SetPhysicsObject, which uses mAngle, and before the
    // behaviour messages, which use mName.
    CGameObject::ReadFile(in);

    std::string physicsName, graphicsName;
    // Each early return keeps what has been set so far and leaves the remaining items at their
    // defaults.
    if (!ReadQuoted(in, physicsName))
        return;
    SetPhysicsObject(physicsName);
    if (!ReadQuoted(in, graphicsName))
        return;
    SetGraphicsObject(graphicsName);
    ReadGraphicsCommands(in, mChild);
    SetSendWorldUpdate(ReadToQuote(in));
    std::string behaviors;
    if (ReadQuoted(in, behaviors))
        AddBehaviorsFromFile(*this, mName, behaviors);
    SkipToBlockEnd(in);
}
