#pragma once
#include "core/BehaviorList.h"
#include "core/GameObject.h"
#include "core/math/Matrix.h"

#include <cstddef>
#include <istream>
#include <string>

namespace PHYSICS
{
class CPhysicsObject;
}

// A 3D game object: its graphics object (cloned from the level's templates)
// is its first child, it moves by its own kinematics or by an owned physics
// object, and it runs a priority-sorted list of behaviours every frame.
class CWorldObject : public CGameObject, public CBehaviorOwner
{
public:
    using TSendWorldFN = void (*)(CWorldObject*);

    CWorldObject(const std::string& name, MATH::SVector3<float> position);
    CWorldObject(const CWorldObject& other);
    explicit CWorldObject(std::istream& in);
    ~CWorldObject() override;

    void Update() override;
    void Draw() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Clones the named template of the current template root as the last
    // child; nothing without a root or a template of that name.
    void SetGraphicsObject(const std::string& name);
    void SetPhysicsObject(const std::string& templateName);
    void ClearPhysicsObject();
    // World coordinates towards model space. Without a physics object, or
    // when the body's orientation cannot be inverted, the orientation counts
    // as the identity; a scale of 0 (or one whose inverse is not finite)
    // counts as 1.
    MATH::SMatrix16 MatrixToModelSpace() const;
    // The body orientation that faces along `direction` with y up; false
    // (and `out` untouched) for a zero, non-finite or vertical direction.
    static bool OrientationFromDirection(const MATH::SVector3<float>& direction, MATH::SMatrix16& out);

    void SetSendWorldUpdate(const std::string& name);
    void SendWorldUpdate();

    TSendWorldFN mSendWorldUpdate = nullptr;
    PHYSICS::CPhysicsObject* mPhysicsObject = nullptr;
};

// Shared by the world and HUD object readers: the "/"-delimited commands for
// the graphics object, up to the double quote that opens the next item.
void ReadGraphicsCommands(std::istream& in, CBaseObject* graphics);
// Splits a "/"-separated list of behaviour names.
std::list<std::string> SplitBehaviorNames(const std::string& text);
// Adds the behaviours of a list read from an object file; a name the
// registry does not know is skipped with a line naming the object.
void AddBehaviorsFromFile(CBehaviorOwner& owner, const std::string& ownerName, const std::string& list);
// Clones the named template of the current template root as the owner's last
// child; nothing without a root or a template of that name.
void LinkGraphicsTemplate(CBaseObject* owner, const std::string& name);
