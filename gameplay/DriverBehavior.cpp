/*
 * Runs one car's frame: Execute lets the effect list write the car's acceleration and paint drag
 * flags, updates the weapon inventory, then calls the state function PlayerBehavior. That function
 * fetches the controls, puts the car on the minimap and branches on the network role. Offline and
 * on the host, flags and controls become forces, followed by paint and weapon requests; a client
 * sends controls, copies poses and paints. Effects and weapon requests raised here come after this
 * frame's effect and inventory updates, so the order inside Execute decides when they are felt.
 */
#include "gameplay/DriverBehavior.h"

#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/WorldObject.h"
#include "gameplay/CarController.h"
#include "gameplay/Effects.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/RaceState.h"
#include "gameplay/SupportBehaviors.h"
#include "gameplay/Teams.h"
#include "gameplay/Weapons.h"
#include "input/Input.h"
#include "physics/RigidBody.h"
#include "render/HeightMap.h"
#include "render/MiniMap.h"
#include "sound/SoundEngine.h"

#include <cmath>

namespace BEHAVIOR
{
namespace
{
using V3 = MATH::SVector3<float>;

// The player-assignment values a client acts on.
constexpr int ASSIGN_LOCAL = 0;
constexpr int ASSIGN_AI_FIRST = 1;
constexpr int ASSIGN_AI_LAST = 3;
// The session state in which a client sends its controls.
constexpr int SESSION_PLAYING = 0;

constexpr int BLIP_LOCAL = 0;
constexpr int BLIP_OTHER = 2;
constexpr float CAR_BLIP_SIZE = 6.0f;

// Sized for every flag, so code holding a Controls pointer can index it without asking whether the
// driver has an input.
const std::uint8_t kNoControls[INPUT::CONTROL_FLAG_COUNT] = {};

// A driver without an input takes the player source on its first call here, so reading controls
// can change the driver. With an input, the pointer leads into the source's own array and shows
// later changes; it is not a snapshot.
const std::uint8_t* Controls(CDriverBehavior& driver)
{
    if (!driver.GetInput())
        driver.AcquireInput();
    INPUT::CInput* input = driver.GetInput();
    return input ? input->mControls : kNoControls;
}

bool Held(const std::uint8_t* controls, int flag)
{
    return controls[flag] != 0;
}

void PlayOnce(const char* sound, CWorldObject& car)
{
    SOUND::CSoundEngine* engine = SOUND::CSoundEngine::Instance;
    if (engine && !engine->IsPlaying(sound, &car))
        engine->PlaySFX(sound, &car);
}

void PushBlip(CWorldObject& car, std::uint32_t id, const V3& colour)
{
    GRAPHICS::COMiniMapSurface* map = RACE::MiniMap();
    if (!map)
        return;
    GRAPHICS::COMiniMapSurface::SBlip blip;
    blip.kind = id != 0 && ID::CIDManager::Instance().IsLocalPlayer(id) ? BLIP_LOCAL : BLIP_OTHER;
    blip.object = &car;
    blip.colour[0] = colour.x;
    blip.colour[1] = colour.y;
    blip.colour[2] = colour.z;
    blip.size = CAR_BLIP_SIZE;
    map->AddBlip(blip);
}

void RequestWeapons(CDriverBehavior& driver, const std::uint8_t* controls)
{
    CWeaponInventory* weapons = driver.GetWeaponInventory();
    if (!weapons)
        return;
    if (Held(controls, INPUT::CONTROL_FIRE_PAINT))
        weapons->RequestFire(1.0f);
    if (Held(controls, INPUT::CONTROL_NEXT_NOZZLE))
        weapons->RequestNextWeapon();
    if (Held(controls, INPUT::CONTROL_PREVIOUS_NOZZLE))
        weapons->RequestPreviousWeapon();
}

void PaintUnderCar(const CWorldObject& car, const V3& colour)
{
    CPaintBehavior::PaintAt(car.mPosition, colour, CAR_PAINT_AMOUNT);
}

// A remote player's controls: the last message 2 of this frame wins.
void TakeRemoteControls(CDriverBehavior& driver, std::uint32_t id)
{
    INPUT::CInput* input = driver.GetInput();
    if (!input)
        return;
    // These three are cleared before reading, so a frame without a message cannot repeat a nozzle
    // change or a pause, while steering and pedals keep their last received state.
    input->mControls[INPUT::CONTROL_NEXT_NOZZLE] = 0;
    input->mControls[INPUT::CONTROL_PREVIOUS_NOZZLE] = 0;
    input->mControls[INPUT::CONTROL_PAUSE] = 0;
    CORE::SGameMessage m;
    while (CORE::ReceiveGameMessage(id, CORE::MSG_CONTROLS, m))
        UnpackControls(m.Id(1), input->mControls);
}

// Needs a car with a body; RunHost checks that first. Value 0 is the id, 1 to 3 the position, 4 to
// 6 the first matrix column and 7 to 9 the second. ApplyPoseMessage reads the same layout, so both
// must change together.
void SendPose(const CWorldObject& car, std::uint32_t id)
{
    const PHYSICS::CRigidBody* body = RACE::BodyOf(&car);
    const MATH::SMatrix16& r = body->mOrientation;
    CORE::SGameMessage m(CORE::MSG_OBJECT_STATE);
    for (double v : {double(id), double(car.mPosition.x), double(car.mPosition.y), double(car.mPosition.z),
                     double(r.At(0, 0)), double(r.At(1, 0)), double(r.At(2, 0)), double(r.At(0, 1)),
                     double(r.At(1, 1)), double(r.At(2, 1))})
        m.Add(v);
    CORE::SendGameMessage(m);
}

void RunOffline(CDriverBehavior& driver, CWorldObject& car, const std::uint8_t* controls, const V3& colour)
{
    ApplyDrivingForces(driver, car);
    // The ground is read before the car lays this frame's coat, so the car reacts to the paint it
    // found and not to its own fresh colour.
    ApplyGroundPaintEffect(driver, car);
    if (Held(controls, INPUT::CONTROL_PAUSE) && SOUND::CSoundEngine::Instance)
        SOUND::CSoundEngine::Instance->StopAllSFX();
    PaintUnderCar(car, colour);
    RequestWeapons(driver, controls);
}

void RunHost(CDriverBehavior& driver, CWorldObject& car, std::uint32_t id, const V3& colour)
{
    // Fresh remote controls must be in the source before the forces read it, or the car would
    // drive on older ones.
    if (ID::CIDManager::Instance().IsNetworkPlayer(id))
        TakeRemoteControls(driver, id);
    ApplyDrivingForces(driver, car);
    ApplyGroundPaintEffect(driver, car);
    // Without a body there is no pose to send, and the car then neither paints nor requests
    // weapons on the host.
    if (!RACE::BodyOf(&car))
        return;
    SendPose(car, id);
    PaintUnderCar(car, colour);
    RequestWeapons(driver, Controls(driver));
}

void RunClient(CDriverBehavior& driver, CWorldObject& car, std::uint32_t id, const V3& colour)
{
    if (id != 0 && ID::CIDManager::Instance().IsLocalPlayer(id) && CORE::NetworkSessionState() == SESSION_PLAYING)
    {
        CORE::SGameMessage m(CORE::MSG_CONTROLS);
        m.Add(id);
        m.Add(PackControls(Controls(driver)));
        CORE::SendGameMessage(m);
    }
    // The host's pose first, then the paint: the host painted exactly where
    // it sent the car, and so the copy paints the same vertices by the same
    // amounts; painting first would lay it one frame late, wherever this
    // side's physics had moved the copy meanwhile.
    CORE::SGameMessage m;
    while (CORE::ReceiveGameMessage(id, CORE::MSG_OBJECT_STATE, m))
        ApplyPoseMessage(car, m);
    PaintUnderCar(car, colour);
    while (CORE::ReceiveGameMessage(id, CORE::MSG_PLAYER_ASSIGNMENT, m))
    {
        const double value = m.Value(1);
        if (value == ASSIGN_LOCAL)
            ID::CIDManager::Instance().SetLocalPlayer(id);
        else if (value >= ASSIGN_AI_FIRST && value <= ASSIGN_AI_LAST)
            ID::CIDManager::Instance().MakeAIPlayer(id);
    }
}
}

// Bit i stands for flag i, whatever nonzero value it holds: flags 0 and 2 set give 1 + 4 = 5, and
// UnpackControls turns 5 back into ones at 0 and 2 and zeros at the other indexes below 13.
std::uint32_t PackControls(const std::uint8_t* controls)
{
    std::uint32_t word = 0;
    for (int i = 0; i < CONTROL_WORD_FLAGS; ++i)
        if (controls[i])
            word |= 1u << i;
    return word;
}

void UnpackControls(std::uint32_t word, std::uint8_t* controls)
{
    for (int i = 0; i < CONTROL_WORD_FLAGS; ++i)
        controls[i] = (word >> i) & 1u ? 1 : 0;
}

CDriverBehavior::CDriverBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
    : CBehavior(name, stateFunc, priority), mEffects(new CEffectList()), mWeapons(new CWeaponInventory(0))
{
}

CDriverBehavior::CDriverBehavior(const CDriverBehavior& other)
    : CBehavior(other), mEffects(other.mEffects->Clone()), mWeapons(new CWeaponInventory(*other.mWeapons)),
      mInput(other.mInput)
{
}

CDriverBehavior::~CDriverBehavior()
{
    // The input is left alone: it is shared with copies of this behaviour and not owned here.
    delete mEffects;
    delete mWeapons;
}

CBehavior* CDriverBehavior::Clone()
{
    return new CDriverBehavior(*this);
}

void CDriverBehavior::Execute(CBaseObject* owner)
{
    auto* car = dynamic_cast<CWorldObject*>(owner);
    if (!car)
        return;
    // Effects come first because they write LinearAccel and LinearPaintDrag, which the driving
    // forces read in the state function, and because they switch the ammunition cost before the
    // inventory updates.
    mEffects->Execute(car, mWeapons);
    mWeapons->Update(this, car);
    CBehavior::Execute(owner);
}

// Null or an object of another kind stores null; the next Controls call then tries the player
// source.
void CDriverBehavior::SetInputSource(CBaseObject* source)
{
    mInput = dynamic_cast<INPUT::CInput*>(source);
}

void CDriverBehavior::AcquireInput()
{
    if (mInput)
        return;
    if (INPUT::CPlayerInput* player = INPUT::CPlayerInput::GetInstance())
    {
        mInput = player;
        return;
    }
    INPUT::CInputEngine* engine = INPUT::CInputEngine::Instance;
    if (!engine)
        return;
    auto* player = new INPUT::CPlayerInput("Input", nullptr, nullptr);
    // On success the engine holds the object, so it must not be deleted here; a refused one has no
    // other holder and is freed.
    if (engine->AddSource(player))
        mInput = player;
    else
        delete player;
}

CDriverBehavior* FindDriverBehavior(const CWorldObject* car)
{
    if (!car)
        return nullptr;
    for (const char* key : {"PlayerBehavior", "EasyAI"})
        if (CBehavior* b = car->GetBehavior(key))
            if (CDriverBehavior* driver = b->HeldDriver())
                return driver;
    return nullptr;
}

void PlayerBehavior(CBehavior* self, CBaseObject* owner)
{
    auto* driver = self ? self->HeldDriver() : nullptr;
    auto* car = dynamic_cast<CWorldObject*>(owner);
    if (!driver || !car)
        return;
    const std::uint8_t* controls = Controls(*driver);
    const V3 colour = GetObjectColor(car);
    const std::uint32_t id = ID::GetIDFromName(car->mName);
    PushBlip(*car, id, colour);
    switch (CORE::NetworkRole())
    {
    case CORE::TNetworkRole::Offline:
        RunOffline(*driver, *car, controls, colour);
        break;
    case CORE::TNetworkRole::Host:
        RunHost(*driver, *car, id, colour);
        break;
    case CORE::TNetworkRole::Client:
        RunClient(*driver, *car, id, colour);
        break;
    }
}

void ApplyDrivingForces(CDriverBehavior& driver, CWorldObject& car)
{
    const std::uint8_t* controls = Controls(driver);
    PHYSICS::CRigidBody* body = RACE::BodyOf(&car);
    if (!body)
        return;
    SPedals pedals;
    pedals.left = Held(controls, INPUT::CONTROL_LEFT);
    pedals.right = Held(controls, INPUT::CONTROL_RIGHT);
    pedals.accelerate = Held(controls, INPUT::CONTROL_ACCELERATE);
    pedals.brake = Held(controls, INPUT::CONTROL_BRAKE);
    const float dt = RACE::FrameTime();
    PlayOnce(DriveBody(*body, car, SCarValues::Read(car), pedals, TouchesGround(*body), dt), car);
    // The drag serves one step of forces; the effect list writes it anew at its next run.
    car.mFlags["LinearPaintDrag"] = 0.0f;
}

void ApplyGroundPaintEffect(CDriverBehavior& driver, CWorldObject& car)
{
    const GRAPHICS::COHeightMap* ground = RACE::GroundMap();
    const GRAPHICS::COHeightMap* paint = RACE::PaintMap();
    const CGameObject* origin = RACE::GroundObject();
    if (!ground || !paint || !origin || !driver.GetEffectList())
        return;
    // The grid is measured from the ground object, not from world zero: with the ground at x =
    // -100, a car at x = -60 is looked up at 40.
    const MATH::SVector2<float> grid = ground->WorldToGrid(
        MATH::SVector2<float>(car.mPosition.x - origin->mPosition.x, car.mPosition.z - origin->mPosition.z));
    V3 under;
    if (!PaintUnder(*ground, *paint, grid, under))
        return;
    // Renewed in every frame spent on paint, since the effect lasts only 0.1 once the car leaves
    // it. Under Execute the list has already run this frame, so the change is felt in the next.
    driver.GetEffectList()->AddEffect(EFFECT_PAINT, IsOwnPaint(GetObjectColor(&car), under));
}

bool ApplyPoseMessage(CWorldObject& car, const CORE::SGameMessage& m)
{
    PHYSICS::CRigidBody* body = RACE::BodyOf(&car);
    if (!body)
        return false;
    for (int i = 1; i <= 9; ++i)
        if (!std::isfinite(m.Value(i)))
            return false;
    auto at = [&](int i) { return static_cast<float>(m.Value(i)); };
    const V3 position(at(1), at(2), at(3));
    const V3 x(at(4), at(5), at(6)), y(at(7), at(8), at(9));
    // Only two axes travel; the third is their cross product, so (1,0,0) and (0,1,0) give (0,0,1).
    // Finite axes can still overflow here, hence the second test, made before the car is touched
    // so that false means nothing changed.
    const V3 z = Cross(x, y);
    if (!std::isfinite(z.x) || !std::isfinite(z.y) || !std::isfinite(z.z))
        return false;
    car.mPosition = position;
    MATH::SMatrix16 r;
    const V3 columns[3] = {x, y, z};
    for (int c = 0; c < 3; ++c)
    {
        r.At(0, c) = columns[c].x;
        r.At(1, c) = columns[c].y;
        r.At(2, c) = columns[c].z;
    }
    body->mOrientation = r;
    return true;
}
}
