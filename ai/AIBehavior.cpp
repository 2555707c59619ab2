/*
 * Turns a car's state into control flags and then lets an ordinary driver behaviour act on them
 * within the same call. Execute runs Decide first, which refreshes the target, steers by the
 * network, and for a car with a body lets the probes override that steering and add firing. The
 * order matters because the control flags are one record shared by the prototype and its clones,
 * so a car's driver has to read them before another car decides. Settings, weights and the network
 * are created on first use, so constructing or cloning a behaviour reads no files.
 */
#include "ai/AIBehavior.h"

#include "ai/NetworkControls.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/RaceState.h"
#include "input/Input.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"


namespace BEHAVIOR
{
namespace
{
MATH::SVector3<float> Column(const MATH::SMatrix16& m, int c)
{
    return MATH::SVector3<float>(m.At(0, c), m.At(1, c), m.At(2, c));
}

// A clone of the source's driver, or of the registry's when there is none.
CBehavior* CloneDriver(CBehavior* source)
{
    // The registry's behaviour serves only as a pattern: the caller owns the clone, and gets null
    // when the registry has no such entry.
    if (!source)
        source = GetBehavior("PlayerBehavior");
    return source ? source->Clone() : nullptr;
}

}

CAIBehavior::CAIBehavior(const std::string& name)
    : CBehavior(name, nullptr, 0), mShared(std::make_shared<SShared>())
{
}

// The copy starts with no network, blank probe readings and a fresh stuck clock and target. If the
// source has no driver yet, the registry is asked at cloning time.
CAIBehavior::CAIBehavior(const CAIBehavior& other)
    : CBehavior(other), mShared(other.mShared), mDriver(CloneDriver(other.mDriver.get()))
{
}

CAIBehavior::~CAIBehavior() = default;

const CAIBehavior::SShared& CAIBehavior::Shared() const
{
    // The prototype and every clone share one record; whichever runs first
    // reads the files (on the main thread: clones made by the level loader
    // only copy the record's handle).
    SShared& shared = *mShared;
    if (shared.loaded)
        return shared;
    shared.settings = AI::LoadAISettings();
    // A copy goes through the loader, which writes it only once the weights header has matched.
    // Without a usable weights file the scale from the settings file survives.
    float maxValue = shared.settings.mMaxValue;
    const std::vector<float> fromFile = AI::LoadAIWeights(shared.settings.mNetwork, maxValue);
    shared.settings.mMaxValue = maxValue;
    // Every car copies the prototype's weights: the file's, or its random
    // ones when the file did not fit.
    shared.weights = AI::BuildDriverNetwork(shared.settings.mNetwork, fromFile)->CollectWeights();
    shared.controls = std::make_shared<INPUT::CVirtualInput>("AIInput");
    // Set last, so a load that throws part-way is tried again on the next call.
    shared.loaded = true;
    return shared;
}

// Each car gets its own network object, filled with the shared weights so that cars still agree
// when those weights are random.
void CAIBehavior::BuildNetwork()
{
    const SShared& shared = Shared();
    mNetwork = std::make_unique<CNeuralNetwork>(shared.settings.mNetwork);
    mNetwork->SetWeights(shared.weights);
}

INPUT::CVirtualInput* CAIBehavior::GetControls() const
{
    return Shared().controls.get();
}

const AI::SAISettings& CAIBehavior::GetSettings() const
{
    return Shared().settings;
}

// Needs mNetwork, which Decide builds; calling this first on a new clone would dereference null. A
// car without a body is taken to face along +z.
void CAIBehavior::SteerByNetwork(const CWorldObject& owner)
{
    const AI::SAISettings& settings = GetSettings();
    const PHYSICS::CRigidBody* body = RACE::BodyOf(&owner);
    const MATH::SVector3<float> forward = body ? Column(body->mOrientation, 2) : MATH::SVector3<float>(0, 0, 1);
    const std::array<float, 3> in =
        AI::ComputeInputs(owner.mVelocity, forward, owner.mPosition, mTarget.mTargetPoint, settings.mMaxSpeed);
    AI::ApplyOutputs(mNetwork->FeedForward({in[0], in[1], in[2]}), settings.mTurnRate, *GetControls());
}

void CAIBehavior::AvoidObstacles(const CWorldObject& owner, double dt)
{
    INPUT::CInput& controls = *GetControls();
    // While the car is being freed, probing is skipped and mFeelers keeps its earlier readings,
    // which DecideFire then grades.
    if (mStuck.Check(owner.mPosition, dt, controls))
        return;
    const PHYSICS::CRigidBody* body = RACE::BodyOf(&owner);
    const PHYSICS::CPhysicsEngine* physics = PHYSICS::CPhysicsEngine::Instance;
    if (!body || !physics)
        return;
    const float radius = body->mTemplate ? body->mTemplate->mBoundingSphere.radius : 0.0f;
    const float length = AI::ProbeLength(owner.mVelocity.Length(), radius);
    const auto ends = AI::ProbeEnds(owner.mPosition, Column(body->mOrientation, 0), Column(body->mOrientation, 2),
                                    length, radius);
    AI::ReadProbes(*physics, owner.mPosition, ends, mFeelers);
    AI::AvoidWithFeelers(mFeelers, controls);
}

void CAIBehavior::DecideFire()
{
    // Only ever raises the flag; the clearing in SteerByNetwork lowers it again on the next frame.
    if (AI::WantsToFire(mFeelers))
        GetControls()->mControls[INPUT::CONTROL_FIRE_PAINT] = 1;
}

void CAIBehavior::Decide(const CWorldObject& owner, double dt)
{
    if (!mNetwork)
        BuildNetwork();
    // Must come before the steering, which reads the target point updated here.
    mTarget.Update(owner, ID::CIDManager::Instance(), dt);
    SteerByNetwork(owner);
    // A car without a body has nothing to probe with and nothing to free.
    if (RACE::BodyOf(&owner))
    {
        AvoidObstacles(owner, dt);
        DecideFire();
    }
}

void CAIBehavior::Execute(CBaseObject* owner)
{
    auto* car = dynamic_cast<CWorldObject*>(owner);
    if (!car)
        return;
    Decide(*car, TIMER::CGameTimer::FrameTime());
    // Covers a behaviour created before "PlayerBehavior" was registered; the lookup repeats each
    // frame until it succeeds.
    if (!mDriver)
        mDriver.reset(CloneDriver(nullptr));
    if (!mDriver)
        return;
    CDriverBehavior* driver = mDriver->HeldDriver();
    // An input source the driver already holds is left in place.
    if (driver && !driver->GetInput())
        driver->SetInput(GetControls());
    mDriver->Execute(car);
}
}

namespace AI
{
void InstallAIBehaviors(BEHAVIOR::CBehaviorRegistry& registry)
{
    registry.Replace("EasyAI", new BEHAVIOR::CAIBehavior("EasyAI"));
}
}
