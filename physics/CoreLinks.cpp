// The core's calls into the physics engine (declared by the core's engine
// and object seams, installed through core/EngineTable.h).
#include "physics/CoreLinks.h"

#include "core/CurrentLevel.h"
#include "core/EngineTable.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"

namespace PHYSICS
{
namespace
{
// Cars of local, remote and AI players are put back above the track when
// they fall out of the world; everything else (id 0 included) is removed.
bool IsPlayerObject(const CGameObject* owner)
{
    // The id is looked up from the owner's name on each call, so the answer follows the id tables
    // as they stand at that moment.
    const std::uint32_t id = ID::GetIDFromName(owner->mName);
    if (id == 0)
        return false;
    const ID::CIDManager& ids = ID::CIDManager::Instance();
    return ids.IsPlayer(id) || ids.IsAIPlayer(id);
}

// Keeps no state of its own: calls go to the current CPhysicsEngine::Instance or to the object
// passed in. Without an engine or a body they do nothing or report failure.
class CPhysicsCoreLinks final : public CORE::IPhysicsLinks
{
public:
    CBaseObject* CreateEngine() override
    {
        auto* engine = new CPhysicsEngine();
        // The engine's constructor is not given this test, and calling an empty std::function
        // throws, so it is set before the engine is handed out.
        engine->mIsPlayer = IsPlayerObject;
        return engine;
    }

    void Stop() override
    {
        // Only the active bit is cleared; bodies and grid stay as they are until InitializeLevel
        // sets the bit again. The cast narrows the int that ~ produces.
        if (CPhysicsEngine* e = CPhysicsEngine::Instance)
            e->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_ACTIVE);
    }

    void Reset() override
    {
        if (CPhysicsEngine* e = CPhysicsEngine::Instance)
            e->ResetEngine();
    }

    void InitializeLevel(MANAGER::CRaceLevel* level) override
    {
        if (CPhysicsEngine* e = CPhysicsEngine::Instance)
            e->InitializeLevel(level);
    }

    CPhysicsObject* CreateObject(const std::string& templateName, CWorldObject* owner) override
    {
        // Templates belong to the engine, so nothing can be built without one, and the caller has
        // to accept null.
        if (!CPhysicsEngine::Instance)
            return nullptr;
        return CPhysicsObject::Create(templateName, owner);
    }

    CPhysicsObject* CloneObject(CPhysicsObject* source, CWorldObject* owner) override
    {
        if (!source)
            return nullptr;
        auto* copy = new CPhysicsObject(*source);
        // The copy is attached to its new owner explicitly, since the copy constructor is told
        // only about the source.
        copy->SetParent(owner);
        return copy;
    }

    void DestroyObject(CPhysicsObject* physics) override { delete physics; }

    void Simulate(CPhysicsObject* physics) override
    {
        if (physics)
            physics->Simulate();
    }

    bool GetBodyOrientation(CPhysicsObject* physics, MATH::SMatrix16& out) override
    {
        // On failure out is left untouched, so the caller must look at the result before using it.
        if (!physics || !physics->mBody)
            return false;
        out = physics->mBody->mOrientation;
        return true;
    }

    void SetBodyOrientation(CPhysicsObject* physics, const MATH::SMatrix16& r) override
    {
        if (!physics || !physics->mBody)
            return;
        physics->mBody->mOrientation = r;
        // The inertia updates come after the assignment so that they work from the new
        // orientation.
        physics->mBody->UpdateWorldInertia();
        physics->mBody->UpdateInverseInertia();
    }

    bool GetBodyRadius(CPhysicsObject* physics, float& out) override
    {
        if (!physics || !physics->mBody || !physics->mBody->mTemplate)
            return false;
        out = physics->mBody->mTemplate->mBoundingSphere.radius;
        return true;
    }

    void InitBody(CPhysicsObject* physics) override
    {
        if (physics && physics->mBody)
            physics->mBody->Init();
    }

    bool DebugBody(CPhysicsObject* physics, int indent) override
    {
        if (!physics || !physics->mBody)
            return false;
        physics->mBody->Debug(indent);
        return true;
    }
};
}

CORE::IPhysicsLinks& CoreLinks()
{
    // Built on the first call and kept until the program ends, so the reference can be stored by
    // whoever installs it.
    static CPhysicsCoreLinks links;
    return links;
}

void CPhysicsEngine::InitializeLevel(MANAGER::CRaceLevel* level)
{
    if (!level)
    {
        // A null level still goes through the full routine: the old grid is cleared and physics is
        // switched on, with no report of missing ground.
        InitializeLevel(nullptr, nullptr, false);
        return;
    }
    // A menu has no terrain by design; a race without one is at fault.
    const bool race = !dynamic_cast<MANAGER::CMenuLevel*>(level);
    InitializeLevel(MANAGER::GroundMap<CBaseObject>(level), level->mCollisionSurfaces, race);
}
}
