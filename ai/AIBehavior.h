#pragma once
// The computer driver of a car ("EasyAI"). Each frame it keeps its target
// turret up to date, feeds the car's speed and heading towards the turret
// into the trained network, turns the two outputs into steering and pedal
// controls, lets the probes override them and decide on firing, and then
// drives the car through its own "PlayerBehavior", which reads those
// controls exactly as it reads a human player's.
//
// Nothing is read when the registry's prototype is built or cloned: the
// settings and weights files are read once, on the first frame any AI car
// runs (on the main thread, with the data tree as the working directory).
// The prototype and all its clones share what was read and one "AIInput"
// source; each clone
// clears and writes those flags and runs its driver at once within its own
// Execute, which is safe on the one main thread. Main thread only.
#include "ai/AISettings.h"
#include "ai/ObstacleAvoidance.h"
#include "ai/TargetChoice.h"
#include "gameplay/Behavior.h"

#include <memory>
#include <vector>

class CWorldObject;

namespace INPUT
{
class CVirtualInput;
}

namespace BEHAVIOR
{
class CDriverBehavior;
class CBehaviorRegistry;

class CAIBehavior : public CBehavior
{
public:
    explicit CAIBehavior(const std::string& name);
    CAIBehavior(const CAIBehavior& other);
    ~CAIBehavior() override;

    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CAIBehavior(*this); }
    CDriverBehavior* HeldDriver() override { return GetDriverBehavior(); }

    // The car's driver behaviour this AI runs; null while the registry has
    // no "PlayerBehavior" of the driver class.
    CDriverBehavior* GetDriverBehavior() const { return mDriver ? mDriver->HeldDriver() : nullptr; }
    INPUT::CVirtualInput* GetControls() const;
    const AI::SAISettings& GetSettings() const;
    const AI::STargetChoice& GetTarget() const { return mTarget; }
    const AI::SFeelers& GetFeelers() const { return mFeelers; }

    // The AI's own part of a frame, before its driver runs: target upkeep,
    // the network's steering, then (for a car with a body) the probes and
    // the fire decision.
    void Decide(const CWorldObject& owner, double dt);
    void SteerByNetwork(const CWorldObject& owner);
    void AvoidObstacles(const CWorldObject& owner, double dt);
    void DecideFire();

private:
    // What the prototype reads once and every clone shares.
    struct SShared
    {
        bool loaded = false;
        AI::SAISettings settings;
        std::vector<float> weights;  // the prototype network's, full count
        std::shared_ptr<INPUT::CVirtualInput> controls;
    };
    // Reads the files on the first call.
    const SShared& Shared() const;
    void BuildNetwork();

    std::shared_ptr<SShared> mShared;
    std::unique_ptr<CNeuralNetwork> mNetwork;
    std::unique_ptr<CBehavior> mDriver;  // a clone of the registry's "PlayerBehavior"
    AI::SFeelers mFeelers;
    AI::CStuckCheck mStuck;
    AI::STargetChoice mTarget;
};
}

namespace AI
{
// Puts the AI driver's prototype into the registry's "EasyAI" slot.
void InstallAIBehaviors(BEHAVIOR::CBehaviorRegistry& registry);
}
