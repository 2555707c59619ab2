#pragma once
// The driver behaviour ("PlayerBehavior"): every car carries one, whoever
// drives it. It owns the car's timed effects and its weapon inventory and
// reads its controls from an input source it does not own: the local
// player's "Input", an AI driver's virtual source, or on the host a remote
// player's "NetInput" source. Each frame it turns the controls into forces,
// paints the track under the car, reacts to the paint it drives on, plays
// the engine sounds and exchanges controls and poses with a session.
//
// Roles: offline and on the host it runs the driving forces, the paint
// effect and the weapon requests; a client only paints under every car,
// follows the host's poses (message 0) and player assignments (message 21),
// and sends its own player's controls (message 2). Main thread only.
#include "gameplay/Behavior.h"

#include <cstdint>

class CWorldObject;
class CWeaponInventory;

namespace INPUT
{
class CInput;
}
namespace CORE
{
struct SGameMessage;
}

namespace BEHAVIOR
{
class CEffectList;

// The controls that travel in message 2, one bit per flag index.
constexpr int CONTROL_WORD_FLAGS = 13;
std::uint32_t PackControls(const std::uint8_t* controls);
void UnpackControls(std::uint32_t word, std::uint8_t* controls);

// The paint a car lays under itself each frame.
constexpr float CAR_PAINT_AMOUNT = 3.8f;

class CDriverBehavior : public CBehavior
{
public:
    CDriverBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority = 0);
    // Shares the input; the effect list is cloned (only empty lists are ever
    // copied) and the weapon inventory deep-copied.
    CDriverBehavior(const CDriverBehavior& other);
    ~CDriverBehavior() override;

    // Effects, then the weapon inventory, then the state function.
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override;
    CDriverBehavior* HeldDriver() override { return this; }
    // An input source of the input engine; anything else leaves no input.
    void SetInputSource(CBaseObject* source) override;

    void SetInput(INPUT::CInput* input) { mInput = input; }
    INPUT::CInput* GetInput() const { return mInput; }
    CEffectList* GetEffectList() const { return mEffects; }
    CWeaponInventory* GetWeaponInventory() const { return mWeapons; }
    // Takes the one player source "Input", making it when the input engine
    // has none yet. Without an input engine the input stays null.
    void AcquireInput();

private:
    CEffectList* mEffects;
    CWeaponInventory* mWeapons;
    INPUT::CInput* mInput = nullptr;
};

// The car's driver: its "PlayerBehavior", else the one its "EasyAI" holds,
// else null.
CDriverBehavior* FindDriverBehavior(const CWorldObject* car);

// The state function of "PlayerBehavior".
void PlayerBehavior(CBehavior* self, CBaseObject* owner);
// One frame of driving forces from the driver's controls (no-op without a
// physics object); clears the car's "LinearPaintDrag" afterwards.
void ApplyDrivingForces(CDriverBehavior& driver, CWorldObject& car);
// Adds the paint effect when the car sits on paint: positive on its own
// colour, negative on another.
void ApplyGroundPaintEffect(CDriverBehavior& driver, CWorldObject& car);

// A pose message (0) applied to a car: false, and nothing changed, for a
// position or axis that is not finite or a car without a body.
bool ApplyPoseMessage(CWorldObject& car, const CORE::SGameMessage& message);
}
