// The core's calls into the physics engine (declared by the core's engine
// and object seams).
#include "core/CurrentLevel.h"
#include "core/EngineLinks.h"
#include "core/IDManager.h"
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"

namespace
{
// Cars of local, remote and AI players are put back above the track when
// they fall out of the world; everything else (id 0 included) is removed.
bool IsPlayerObject(const CGameObject* owner)
{
    const std::uint32_t id = ID::GetIDFromName(owner->mName);
    if (id == 0)
        return false;
    const ID::CIDManager& ids = ID::CIDManager::Instance();
    return ids.IsPlayer(id) || ids.IsAIPlayer(id);
}
}

namespace MANAGER::ENGINES
{
CBaseObject* CreatePhysicsEngine()
{
    auto* engine = new PHYSICS::CPhysicsEngine();
    engine->mIsPlayer = IsPlayerObject;
    return engine;
}

void StopPhysics()
{
    if (PHYSICS::CPhysicsEngine* e = PHYSICS::CPhysicsEngine::Instance)
        e->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_ACTIVE);
}

void ResetPhysics()
{
    if (PHYSICS::CPhysicsEngine* e = PHYSICS::CPhysicsEngine::Instance)
        e->ResetEngine();
}

void InitializePhysicsLevel(CRaceLevel* level)
{
    if (PHYSICS::CPhysicsEngine* e = PHYSICS::CPhysicsEngine::Instance)
        e->InitializeLevel(level);
}
}

namespace PHYSICS
{
void CPhysicsEngine::InitializeLevel(MANAGER::CRaceLevel* level)
{
    if (!level)
    {
        InitializeLevel(nullptr, nullptr);
        return;
    }
    InitializeLevel(MANAGER::GroundMap<CBaseObject>(level), level->mCollisionSurfaces);
}
}

namespace CORE
{
PHYSICS::CPhysicsObject* CreatePhysicsObject(const std::string& templateName, CWorldObject* owner)
{
    if (!PHYSICS::CPhysicsEngine::Instance)
        return nullptr;
    return PHYSICS::CPhysicsObject::Create(templateName, owner);
}

PHYSICS::CPhysicsObject* ClonePhysicsObject(PHYSICS::CPhysicsObject* source, CWorldObject* owner)
{
    if (!source)
        return nullptr;
    auto* copy = new PHYSICS::CPhysicsObject(*source);
    copy->SetParent(owner);
    return copy;
}

void DestroyPhysicsObject(PHYSICS::CPhysicsObject* physics)
{
    delete physics;
}

void SimulatePhysicsObject(PHYSICS::CPhysicsObject* physics)
{
    if (physics)
        physics->Simulate();
}

bool GetBodyOrientation(PHYSICS::CPhysicsObject* physics, MATH::SMatrix16& out)
{
    if (!physics || !physics->mBody)
        return false;
    out = physics->mBody->mOrientation;
    return true;
}

void SetBodyOrientation(PHYSICS::CPhysicsObject* physics, const MATH::SMatrix16& r)
{
    if (!physics || !physics->mBody)
        return;
    physics->mBody->mOrientation = r;
    physics->mBody->UpdateWorldInertia();
    physics->mBody->UpdateInverseInertia();
}

void InitBody(PHYSICS::CPhysicsObject* physics)
{
    if (physics && physics->mBody)
        physics->mBody->Init();
}

bool GetBodyRadius(PHYSICS::CPhysicsObject* physics, float& out)
{
    if (!physics || !physics->mBody || !physics->mBody->mTemplate)
        return false;
    out = physics->mBody->mTemplate->mBoundingSphere.radius;
    return true;
}

bool DebugBody(PHYSICS::CPhysicsObject* physics, int indent)
{
    if (!physics || !physics->mBody)
        return false;
    physics->mBody->Debug(indent);
    return true;
}
}
