/*
 * Launches projectiles, runs paint shots and flares frame by frame, and lays colour on the ground
 * and on models. SpawnProjectile clones a template and gives it a behaviour, and LaunchProjectile
 * puts it in the world. PaintBehavior then waits for a hit, BurstShot hands the shot over to
 * PaintSplatBehavior, and that paints through PaintAt, PaintOn and PaintVertex into the paint map
 * and gTeamCoverage. Lifetimes pass between these functions in the owner's mFlags. Hits and the
 * removal of splats are decided offline or on the host, while a client waits for the message.
 */
#include "gameplay/PaintBehavior.h"

#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/WorldObject.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/RaceState.h"
#include "gameplay/Teams.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "platform/base/Random.h"
#include "render/GameWorld.h"
#include "render/GraphicsObject.h"
#include "render/HeightMap.h"
#include "render/Model.h"
#include "render/ModelObject.h"
#include "render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace BEHAVIOR
{
namespace
{
using TVector = MATH::SVector3<float>;

constexpr float PaintRise = 3.0f;     // paint stands at most this far above the ground
constexpr float ColourRate = 4.7f;    // colour change per second at full weight
// Height per second at full weight. A splat lives one second, so a vertex right under it that
// starts at ground level gains the full PaintRise after about 0.79 s (3.0 / 3.8).
constexpr float SplatAmount = 3.8f;
constexpr double TrailInterval = 0.08;
constexpr float FlareLife = 30.0f, FlareSprayInterval = 0.3f;

// The index is the TProjectileKind value, so the order must match that enum. A clone name that
// starts with "Paint" has effects: PaintBehavior does not burst on such an object, and SplashModel
// takes colour only from such objects.
const SProjectileKind kKinds[] = {
    {"PaintTemplate", "Paint", "PaintBehavior"},
    {"TurretShotTemplate", "PaintTurretShot", "TurretShotBehavior"},
    {"FlareTemplate", "Flare", "FlareBehavior"},
};

using RACE::BodyOf;
using RACE::FrameTime;
using RACE::GameWorld;
using RACE::GraphicsOf;
using RACE::IdOf;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

GRAPHICS::COParticleSystem* PaintParticles()
{
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    return level ? dynamic_cast<GRAPHICS::COParticleSystem*>(level->mPaintParticles) : nullptr;
}

// The object that holds the ground map (its position places the map).
CBaseObject* GroundObject()
{
    GRAPHICS::COHeightMap* ground = MANAGER::GroundMap<GRAPHICS::COHeightMap>();
    return ground ? ground->mParent : nullptr;
}

// Random hundredths below modulo / 100: 200 gives at most 1.99, which callers shift to centre the
// range near zero.
float Draw01(int modulo)
{
    return static_cast<float>(PLATFORM::Rand() % modulo) * 0.01f;
}

// f dims the colour only; alpha stays 1.
void AddPaintParticle(GRAPHICS::COParticleSystem& system, const TVector& position, const TVector& velocity,
                      const TVector& rgb, float f, float size, double life)
{
    const float colour[4] = {rgb.x * f, rgb.y * f, rgb.z * f, 1.0f};
    system.AddParticle(position, velocity, colour, size, life);
}

TVector Rgb(const GRAPHICS::COBase& graphics)
{
    return TVector(graphics.mColor.x, graphics.mColor.y, graphics.mColor.z);
}

// Alpha is part of the test, so black paint counts as painted once its alpha has risen above zero.
bool Unpainted(const MATH::SVector4<float>& c)
{
    return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f && c.w == 0.0f;
}

float Towards(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

void PaintVertex(GRAPHICS::COHeightMap& ground, GRAPHICS::COHeightMap& paint, int i, int k, float w,
                 const TVector& color, float amount, float dt)
{
    // Both maps are read with the same indices, so a vertex missing from either one is skipped.
    if (!paint.HasVertex(i, k) || !ground.HasVertex(i, k))
        return;
    const float top = ground.GetVertexHeight(i, k) + PaintRise;
    const float height = paint.GetVertexHeight(i, k);
    // Paint already at or above the limit keeps its height; it is not pulled down.
    if (top > height)
        paint.SetVertexHeight(i, k, std::min(height + w * dt * amount, top));

    MATH::SVector4<float> c = paint.GetVertexColor(i, k);
    const TVector old(c.x, c.y, c.z);
    const bool wasPainted = !Unpainted(c);
    // A fresh vertex takes the painter's colour at once and only its alpha fades in; fading from
    // zero would lead the colour through dark shades.
    if (!wasPainted)
        c = MATH::SVector4<float>(color.x, color.y, color.z, 0.0f);
    // At weight 0.5 and a frame of 0.02 s each channel moves by 0.5 * 0.02 * 4.7 = 0.047.
    const float step = w * dt * ColourRate;
    c = MATH::SVector4<float>(Towards(c.x, color.x, step), Towards(c.y, color.y, step), Towards(c.z, color.z, step),
                              Towards(c.w, 1.0f, step));
    paint.SetVertexColor(i, k, c);
    // An unpainted vertex belongs to no team, whatever colour a team has.
    if (wasPainted)
        gTeamCoverage.Repaint(old, TVector(c.x, c.y, c.z));
    else if (!Unpainted(c))
        gTeamCoverage.Paint(TVector(c.x, c.y, c.z));
}

void SendRemoval(std::uint32_t id)
{
    CORE::SGameMessage m(CORE::MSG_REMOVE_SPLAT);
    m.Add(id);
    CORE::SendGameMessage(m);
}

// The id goes first, so the position sits in places 1 to 3, where PaintBehavior reads it on a
// client.
void SendBurst(const CWorldObject& shot)
{
    CORE::SGameMessage m(CORE::MSG_PAINT_BURST);
    m.Add(IdOf(&shot));
    m.Add(shot.mPosition.x);
    m.Add(shot.mPosition.y);
    m.Add(shot.mPosition.z);
    CORE::SendGameMessage(m);
}

void SendLaunch(const CWorldObject* shooter, std::uint32_t projectileId, const TVector& p, const TVector& v)
{
    CORE::SGameMessage m(CORE::MSG_PROJECTILE);
    m.Add(IdOf(shooter));
    m.Add(projectileId);
    m.Add(0);
    for (float x : {p.x, p.y, p.z, v.x, v.y, v.z})
        m.Add(x);
    CORE::SendGameMessage(m);
}

bool FinitePosition(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}
}

const SProjectileKind* FindProjectileKind(int kind)
{
    return kind >= 0 && kind < static_cast<int>(std::size(kKinds)) ? &kKinds[kind] : nullptr;
}

CPaintBehavior::CPaintBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
    : CBehavior(name, stateFunc, priority)
{
}

// The name is stored even beside a valid id, but IsShooter reads it only when the id is 0.
void CPaintBehavior::SetShooter(const CWorldObject* shooter)
{
    mShooterID = IdOf(shooter);
    mShooterName = shooter ? shooter->mName : std::string();
}

bool CPaintBehavior::IsShooter(const CBaseObject* object) const
{
    if (!object)
        return false;
    // A known id decides alone, so another object with the shooter's name is still a valid hit.
    if (mShooterID != 0)
        return IdOf(object) == mShooterID;
    // An empty name matches nothing; otherwise a shot without a shooter would pass through every
    // unnamed object.
    return !mShooterName.empty() && object->mName == mShooterName;
}

// Shares the paint among the four corners of the cell under the point, the nearer ones getting
// more. With wx 0.75, oneMinusWx 0.25 and both z weights 0.5, the x0 corners get 0.375 each and
// the x1 corners 0.125 each, 1.0 in all.
void CPaintBehavior::PaintOn(GRAPHICS::COHeightMap& ground, GRAPHICS::COHeightMap& paint,
                             const MATH::SVector2<float>& local, const TVector& color, float amount, float dt)
{
    const GRAPHICS::COHeightMap::SCell c = GRAPHICS::COHeightMap::GetCell(ground.WorldToGrid(local));
    PaintVertex(ground, paint, c.x0, c.z0, c.wx * c.wz, color, amount, dt);
    PaintVertex(ground, paint, c.x0, c.z1, c.wx * c.oneMinusWz, color, amount, dt);
    PaintVertex(ground, paint, c.x1, c.z0, c.oneMinusWx * c.wz, color, amount, dt);
    PaintVertex(ground, paint, c.x1, c.z1, c.oneMinusWx * c.oneMinusWz, color, amount, dt);
}

void CPaintBehavior::PaintAt(const TVector& position, const TVector& color, float amount)
{
    GRAPHICS::COHeightMap* ground = MANAGER::GroundMap<GRAPHICS::COHeightMap>();
    GRAPHICS::COHeightMap* paint = MANAGER::PaintMap<GRAPHICS::COHeightMap>();
    if (!ground || !paint || !FinitePosition(position.x, position.y, position.z))
        return;
    TVector origin;
    if (const auto* owner = dynamic_cast<const CGameObject*>(ground->mParent))
        origin = owner->mPosition;
    // Height plays no part: a painter high in the air colours the ground straight below it.
    const MATH::SVector2<float> local(position.x - origin.x, position.z - origin.z);
    PaintOn(*ground, *paint, local, color, amount, FrameTime());
}

CWorldObject* SpawnProjectile(CWorldObject* shooter, const TVector& position, const TVector& velocity,
                              const TVector& color, int kind)
{
    const SProjectileKind* k = FindProjectileKind(kind);
    CBaseObject* world = GameWorld();
    if (!k || !world)
        return nullptr;
    auto* tmpl = dynamic_cast<CWorldObject*>(world->FindChild(k->templateName));
    if (!tmpl)
    {
        CBaseObject::sDebugOut << "PAINT: the game world has no \"" << k->templateName << "\"; no projectile."
                               << std::endl;
        return nullptr;
    }
    auto* projectile = dynamic_cast<CWorldObject*>(tmpl->Clone());
    CBehavior* prototype = GetBehavior(k->behaviorName);
    auto* behavior = prototype ? dynamic_cast<CPaintBehavior*>(prototype->Clone()) : nullptr;
    // Neither clone is of use without the other. Deleting a null pointer does nothing, so both can
    // be deleted without asking which one failed.
    if (!projectile || !behavior)
    {
        delete projectile;
        delete behavior;
        return nullptr;
    }
    projectile->mName = k->cloneName;
    // The shooter must be known before the first contact test, or the shot could burst on the
    // object that fired it.
    behavior->SetShooter(shooter);
    projectile->AddBehavior(behavior);
    LaunchProjectile(shooter, position, velocity, color, projectile);
    return projectile;
}

void LaunchProjectile(CWorldObject* shooter, const TVector& position, const TVector& velocity, const TVector& color,
                      CWorldObject* projectile)
{
    CBaseObject* world = GameWorld();
    if (!projectile || !world)
        return;
    projectile->SetSendWorldUpdate("PaintNetUpdate");
    if (GRAPHICS::COBase* graphics = GraphicsOf(projectile))
    {
        const float rgba[4] = {color.x, color.y, color.z, 1.0f};
        graphics->SetColor(rgba);
        // Drops a list that may have been built with the template's colour.
        graphics->DeleteDisplayList();
    }
    projectile->mState |= OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE;
    world->LinkNewChildren(projectile);
    projectile->mPosition = position;
    if (PHYSICS::CRigidBody* body = BodyOf(projectile))
        body->AddVelocity(velocity);
    const int team = TeamOf(shooter);
    projectile->mFlags["Team"] = static_cast<float>(team);
    if (!CORE::IsClient())
    {
        // A client's copy takes the host's id (the weapon inventory).
        const std::uint32_t id = ID::CIDManager::Instance().AcquireID(projectile, ID::ID_OTHER);
        if (CORE::IsHost() && id != 0)
            SendLaunch(shooter, id, position, velocity);
    }
    // A negative group means the team has none, and the body then keeps the groups it came with.
    const int group = GetTeamID(team);
    PHYSICS::CRigidBody* body = BodyOf(projectile);
    if (body && group >= 0)
        body->AddCollisionGroup(group);
}

// Runs on the deciding side after a contact and on a client after the host's message. The graphics
// object must survive, because the splat still takes its colour from it.
void BurstShot(CPaintBehavior* self, CWorldObject* shot)
{
    shot->ClearPhysicsObject();
    shot->RemoveBehavior("Shadowing");
    // PaintSplatBehavior counts AliveTime up to this many seconds, so both flags must be set
    // before it first runs.
    shot->mFlags["MaxAliveTime"] = 1.0f;
    shot->mFlags["AliveTime"] = 0.0f;
    shot->mVelocity = TVector();
    shot->mAngularVelocity = TVector();
    GRAPHICS::COBase* graphics = GraphicsOf(shot);
    GRAPHICS::COParticleSystem* particles = PaintParticles();
    if (graphics)
    {
        // Hides the ball's graphics only; the shot object itself stays active to run the splat.
        graphics->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_VISIBLE);
        const TVector rgb = Rgb(*graphics);
        for (int i = 0; i < 7 && particles; ++i)
        {
            // Sideways parts run from -1 to 0.99 and the upward part from 0 to 0.99, so the burst
            // sprays up and out from the underside of the shot. A draw of 1.5 gives 0.5, a speed
            // of 15.
            const float a = Draw01(200) - 1.0f;
            const float b = Draw01(100);
            const float c = Draw01(200) - 1.0f;
            const float f = Draw01(50) + 0.5f;
            const TVector p(shot->mPosition.x, shot->mPosition.y - shot->mScale, shot->mPosition.z);
            AddPaintParticle(*particles, p, TVector(a, b, c) * 30.0f, rgb, f, 60.0f, 0.5);
        }
    }
    // Ends the flying behaviour, and also the client's message loop, so one shot bursts once.
    if (self)
        self->mRemoved = true;
    shot->AddBehavior("PaintSplatBehavior");
}

void PaintBehavior(CBehavior* behavior, CBaseObject* owner)
{
    auto* self = dynamic_cast<CPaintBehavior*>(behavior);
    auto* shot = dynamic_cast<CWorldObject*>(owner);
    PHYSICS::CRigidBody* body = BodyOf(shot);
    if (!self || !body)
        return;

    self->mTimer += FrameTime();
    if (self->mTimer >= TrailInterval)
    {
        // Subtracting keeps the remainder, so the average rate holds at uneven frame times: with
        // 0.05 s frames the timer reaches 0.10, emits one particle and goes on from 0.02.
        self->mTimer -= TrailInterval;
        GRAPHICS::COParticleSystem* particles = PaintParticles();
        GRAPHICS::COBase* graphics = GraphicsOf(shot);
        if (particles && graphics)
            AddPaintParticle(*particles, shot->mPosition, shot->mVelocity * 0.5f, Rgb(*graphics), Draw01(50) + 0.5f,
                             60.0f, 0.5);
    }

    // A client ignores its own contacts and bursts the shot at the host's position, so the splat
    // lies in the same place on both.
    if (CORE::IsClient())
    {
        CORE::SGameMessage m;
        const std::uint32_t id = IdOf(shot);
        while (id != 0 && !self->mRemoved && CORE::ReceiveGameMessage(id, CORE::MSG_PAINT_BURST, m))
        {
            // The bad message is already taken from the queue, so the loop moves on to the next
            // one.
            if (!FinitePosition(m.Float(1), m.Float(2), m.Float(3)))
                continue;
            shot->mPosition = TVector(m.Float(1), m.Float(2), m.Float(3));
            BurstShot(self, shot);
        }
        return;
    }

    // The shooter and anything named "Paint..." don't count, so shots fired close together don't
    // burst on each other.
    bool burst = false;
    for (const CGameObject* partner : body->mContacts)
        if (partner && !self->IsShooter(partner) && !StartsWith(partner->mName, "Paint"))
        {
            burst = true;
            break;
        }
    if (!burst)
        return;
    // The contact list goes with the body: decided above, acted on here.
    BurstShot(self, shot);
    if (CORE::IsHost())
        SendBurst(*shot);
}

void PaintSplatBehavior(CBehavior*, CBaseObject* owner)
{
    auto* splat = dynamic_cast<CWorldObject*>(owner);
    if (!splat)
        return;
    float& alive = splat->mFlags["AliveTime"];
    alive += FrameTime();
    const float maxAlive = splat->mFlags["MaxAliveTime"];
    GRAPHICS::COBase* graphics = GraphicsOf(splat);
    // Time is added before the test, so the frame that reaches the limit no longer paints. With
    // 0.25 s frames the splat paints three times and dies on the fourth.
    if (alive < maxAlive && graphics)
        CPaintBehavior::PaintAt(splat->mPosition, Rgb(*graphics), SplatAmount);

    const std::uint32_t id = IdOf(splat);
    // A client stops painting by its own clock but keeps the splat until the host's removal
    // arrives.
    if (CORE::IsClient())
    {
        CORE::SGameMessage m;
        while (id != 0 && CORE::ReceiveGameMessage(id, CORE::MSG_REMOVE_SPLAT, m))
            splat->mState |= OBJECT_STATE_DEAD;
        return;
    }
    if (alive >= maxAlive)
    {
        splat->mState |= OBJECT_STATE_DEAD;
        if (CORE::IsHost() && id != 0)
            SendRemoval(id);
    }
}

// Runs once: it fills the timers, then replaces itself with FlareUpdate and calls it, so the first
// frame counts too.
void FlareBehavior(CBehavior* self, CBaseObject* owner)
{
    if (!owner)
        return;
    owner->mFlags["AliveTime"] = FlareLife;
    owner->mFlags["ParticleTime"] = FlareSprayInterval;
    self->mStateFunc = &FlareUpdate;
    FlareUpdate(self, owner);
}

void FlareUpdate(CBehavior*, CBaseObject* owner)
{
    auto* flare = dynamic_cast<CWorldObject*>(owner);
    if (!flare)
        return;
    const float dt = FrameTime();
    float& alive = flare->mFlags["AliveTime"];
    // Here AliveTime is the time left and runs down, while a splat uses the same flag to count up.
    // Each machine ends its flares by its own clock, with no message.
    alive -= dt;
    if (alive <= 0.0f)
        flare->mState |= OBJECT_STATE_DEAD;

    PHYSICS::CRigidBody* body = BodyOf(flare);
    CBaseObject* ground = GroundObject();
    if (body && ground && std::find(body->mContacts.begin(), body->mContacts.end(), ground) != body->mContacts.end())
    {
        PHYSICS::CPhysicsEngine* physics = PHYSICS::CPhysicsEngine::Instance;
        if (PHYSICS::CRigidBodyTemplate* still = physics ? physics->FindTemplate("Immobile") : nullptr)
        {
            // The contact lasts while the flare lies there, so the test keeps the template from
            // being set again each frame.
            if (body->mTemplate != still)
                body->SetTemplate(still);
        }
    }

    float& sprayIn = flare->mFlags["ParticleTime"];
    sprayIn -= dt;
    if (sprayIn > 0.0f)
        return;
    // The overshoot is dropped, unlike in the shot's trail: with 0.2 s frames the flare sprays
    // every 0.4 s.
    sprayIn = FlareSprayInterval;
    GRAPHICS::COParticleSystem* particles = PaintParticles();
    if (!particles)
        return;
    const TVector rgb = GetTeamColor(TeamOf(flare));
    for (int i = 0; i < 15; ++i)
    {
        // The upward part is at least 0.2, so each particle rises, at a speed between 16 and 79.2,
        // while the sideways parts stay within about 40.
        const float a = Draw01(100) - 0.5f;
        const float b = static_cast<float>(PLATFORM::Rand() % 80 + 20) * 0.01f;
        const float c = Draw01(100) - 0.5f;
        const float f = Draw01(50) + 0.5f;
        AddPaintParticle(*particles, flare->mPosition, TVector(a, b, c) * 80.0f, rgb, f, 35.0f, 0.8);
    }
}

void SplashModel(CBehavior*, CBaseObject* owner)
{
    auto* object = dynamic_cast<CWorldObject*>(owner);
    PHYSICS::CRigidBody* body = BodyOf(object);
    auto* model = object ? dynamic_cast<GRAPHICS::COModel*>(object->mChild) : nullptr;
    GRAPHICS::CRModel* mesh = model ? model->GetModel() : nullptr;
    if (!body || !mesh)
        return;
    // Moving each contact into model space once is cheaper than moving every vertex into the
    // world.
    const MATH::SMatrix16 toModel = object->MatrixToModelSpace();
    const std::vector<TVector>& vertices = mesh->Vertices();
    // The two arrays may differ in length, so only indices valid in both are touched.
    const std::size_t n = std::min(vertices.size(), model->mVertexColors.size());
    for (const CGameObject* partner : body->mContacts)
    {
        GRAPHICS::COBase* paint = partner && StartsWith(partner->mName, "Paint") ? GraphicsOf(partner) : nullptr;
        if (!paint)
            continue;
        const MATH::SVector4<float> p4 = toModel * MATH::SVector4<float>(partner->mPosition.x, partner->mPosition.y,
                                                                        partner->mPosition.z, 1.0f);
        const TVector at(p4.x, p4.y, p4.z);
        const MATH::SVector4<float>& pc = paint->mColor;
        for (std::size_t v = 0; v < n; ++v)
        {
            // Squared distances avoid a root: 49 is a radius of 7, painted fully, and 144 a radius
            // of 12, where the paint ends.
            const double d2 = (vertices[v] - at).LengthSquaredD();
            MATH::SVector4<float>& c = model->mVertexColors[v];
            if (d2 <= 49.0)
                c = pc;
            else if (d2 < 144.0)
            {
                // Falls from 1 at radius 7 to 0 at radius 12, 95 being 144 - 49. At distance 10 it
                // is 44 / 95, about 0.46.
                const float w = static_cast<float>((144.0 - d2) / 95.0);
                // The old colour fills what the new one leaves, but no more than its own alpha, so
                // a clear vertex adds nothing: at distance 10 k is at most 0.54.
                const float k = std::min(c.w, 1.0f - w);
                c = MATH::SVector4<float>(pc.x * w + k * c.x, pc.y * w + k * c.y, pc.z * w + k * c.z,
                                          std::min(pc.w * w + k, 1.0f));
            }
        }
    }
}
}
