/*
 * Moves a cloud of pooled particles and draws it in a single call as point sprites. Each system
 * holds a list of pointers to particles it owns: AddParticle copies one into the shared particle
 * pool, and Step, Clear and the destructor give them back. Update runs Step with the frame time,
 * which ages, moves and fades the particles. Draw then packs the visible ones into a float array
 * that OpenGL reads straight from memory. Gravity, drag and fade rate come from the object file,
 * and the first two can also be set by text commands.
 */
#include "render/ParticleSystem.h"

#include "core/GameObject.h"
#include "core/MemoryManager.h"
#include "core/ObjectLinks.h"
#include "render/RenderServices.h"

#include <GL/glew.h>

#include <new>
#include <sstream>

namespace GRAPHICS
{
namespace
{
const float kWhite[4] = {1, 1, 1, 1};

// Built on first use, so the pool exists before the first particle whatever order the program's
// static objects are built in. All systems share it.
MEMORY::CMemoryManager<COParticleSystem::SParticle, 100>& ParticlePool()
{
    static MEMORY::CMemoryManager<COParticleSystem::SParticle, 100> pool("Particle Manager", "Particle");
    return pool;
}

MEMORY::CMemoryManager<COParticleSystem, 50>& SystemPool()
{
    static MEMORY::CMemoryManager<COParticleSystem, 50> pool("Particle System Manager");
    return pool;
}

} // namespace

void* COParticleSystem::operator new(std::size_t size)
{
    return SystemPool().AllocateSized(size);
}

void COParticleSystem::operator delete(void* p, std::size_t size)
{
    SystemPool().ReleaseSized(p, size);
}

COParticleSystem::SParticle* COParticleSystem::NewParticle(const SParticle& value)
{
    return new (ParticlePool().Allocate()) SParticle(value);
}

void COParticleSystem::FreeParticle(SParticle* particle)
{
    ParticlePool().Release(particle);
}

COParticleSystem::COParticleSystem(const std::string& name) : COBase(name, kWhite, nullptr)
{
    mTransparent = true;
}

COParticleSystem::COParticleSystem(std::istream& in) : COBase("", kWhite, nullptr)
{
    COParticleSystem::ReadFile(in);
}

// Copies the particles themselves, not the pointers: each system releases its own list, so a
// shared particle would go back to the pool twice. The draw array is not copied, as Draw refills
// it each time.
COParticleSystem::COParticleSystem(const COParticleSystem& other)
    : COBase(other), mGravity(other.mGravity), mDragForce(other.mDragForce), mFadeRate(other.mFadeRate)
{
    for (const SParticle* p : other.mParticles)
        mParticles.push_back(NewParticle(*p));
}

COParticleSystem::~COParticleSystem()
{
    Clear();
}

// The list holds bare pointers, so the particles must go back to the pool before the list forgets
// them.
void COParticleSystem::Clear()
{
    for (SParticle* p : mParticles)
        FreeParticle(p);
    mParticles.clear();
}

// Position and velocity are relative to the owner, and life is in seconds. A particle with a life
// of 0 or less is removed by the next Step.
void COParticleSystem::AddParticle(const MATH::SVector3<float>& position, const MATH::SVector3<float>& velocity,
                                   const float colour[4], float size, double life)
{
    SParticle p{position, velocity, {colour[0], colour[1], colour[2], colour[3]}, size, life};
    mParticles.push_back(NewParticle(p));
}

void COParticleSystem::Update()
{
    Step(SERVICES::FrameTime());
}

// Velocity changes before position, so a step already moves with the new speed. With dt 0.1,
// gravity 10 and drag 0.5, a particle at rest gets velocity.y -1, damping by k = 0.2 leaves -0.8,
// and it falls 0.08.
void COParticleSystem::Step(double dt)
{
    const float t = static_cast<float>(dt);
    // The damping factor of one frame; a drag time shorter than the frame
    // (or a negative one) must not reverse or amplify the velocity.
    float k = 0.0f;
    // Zero means no drag at all, and must not reach the division.
    if (mDragForce != 0.0f)
    {
        k = t / mDragForce;
        // Written as a negated comparison so that a NaN also ends up as 0.
        if (!(k >= 0.0f))
            k = 0.0f;
        else if (k > 1.0f)
            k = 1.0f;
    }
    for (auto it = mParticles.begin(); it != mParticles.end();)
    {
        SParticle* p = *it;
        p->life -= dt;
        if (p->life <= 0.0)
        {
            // erase returns the next element, so the loop continues without its own increment.
            FreeParticle(p);
            it = mParticles.erase(it);
            continue;
        }
        p->velocity.y -= t * mGravity;
        if (mDragForce != 0.0f)
            p->velocity -= p->velocity * k;
        p->position += p->velocity * t;
        p->colour[3] -= t * mFadeRate;
        // A faded particle stays in the list at alpha 0 until its life runs out.
        if (p->colour[3] <= 0.0f)
            p->colour[3] = 0.0f;
        ++it;
    }
}

void COParticleSystem::Draw()
{
    SERVICES::Shader(mShader);
    if (mParticles.empty())
        return;
    // The owner is normally a game object; anything else counts as the origin.
    MATH::SVector3<float> origin(0, 0, 0);
    // Only the frustum test uses this origin; the vertices sent below stay relative to the owner.
    if (const auto* owner = dynamic_cast<const CGameObject*>(mParent))
        origin = owner->mPosition;
    COBase::Draw();

    glDisable(GL_LIGHTING);
    // GLEW leaves these pointers null where the driver lacks the functions; the points are then
    // drawn without distance attenuation.
    const bool pointParameters = glPointParameterf != nullptr && glPointParameterfv != nullptr;
    if (pointParameters)
        glPointParameterf(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glTexEnvf(GL_POINT_SPRITE, GL_COORD_REPLACE, 1.0f);
    // One draw call has one point size, so the first particle's serves for all.
    glPointSize(mParticles.front()->size);
    // The size is scaled by sqrt(1 / (0.1 * distance)): unchanged at distance 10, half at 40, and
    // then held between 1 and 100.
    static const float attenuation[3] = {0.0f, 0.1f, 0.0f};
    static const float noAttenuation[3] = {1.0f, 0.0f, 0.0f};
    if (pointParameters)
    {
        glPointParameterf(GL_POINT_SIZE_MIN, 1.0f);
        glPointParameterf(GL_POINT_SIZE_MAX, 100.0f);
        glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
        glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 5.0f);
    }
    glEnable(GL_POINT_SPRITE);

    // The visible particles as one vertex array: position, then colour.
    mDrawn.clear();
    for (const SParticle* p : mParticles)
    {
        // CORE::InFrustum answers true when the level has no game world.
        if (!CORE::InFrustum(origin + p->position, 0.0f))
            continue;
        mDrawn.insert(mDrawn.end(), {p->position.x, p->position.y, p->position.z, p->colour[0] * mColor.x,
                                     p->colour[1] * mColor.y, p->colour[2] * mColor.z, p->colour[3] * mColor.w});
    }
    // With every particle out of view there is no array to point into.
    if (!mDrawn.empty())
    {
        constexpr GLsizei stride = FloatsPerParticle * sizeof(float);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // Both pointers are addresses in client memory, so no buffer may be bound to
        // GL_ARRAY_BUFFER here, and mDrawn must not change before the draw call. The colour starts
        // three floats into each particle.
        glVertexPointer(3, GL_FLOAT, stride, mDrawn.data());
        glColorPointer(4, GL_FLOAT, stride, mDrawn.data() + 3);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(mDrawn.size() / FloatsPerParticle));
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        // A colour array leaves the current colour undefined; leave the last
        // particle's, as drawing them one by one did.
        glColor4fv(mDrawn.data() + mDrawn.size() - 4);
    }

    glDisable(GL_POINT_SPRITE);
    glEnable(GL_LIGHTING);
    // Back to a constant size, or later points would shrink with distance too.
    if (pointParameters)
        glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, noAttenuation);
}

bool COParticleSystem::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "gravity" || word == "dragforce")
    {
        std::istringstream in(CommandRest(line));
        float value = 0.0f;
        // A missing or unreadable number sets the value to 0 instead of keeping the old one.
        if (!(in >> value))
            value = 0.0f;
        if (word == "gravity")
        {
            mGravity = value;
            DebugLine("Gravity set.");
        }
        else
        {
            mDragForce = value;
            DebugLine("Drag force set.");
        }
        return true;
    }
    return COBase::Command(line);
}

void COParticleSystem::PrintDebug(int indent)
{
    COBase::PrintDebug(indent);
    const std::string pad = DebugIndent(indent + 1);
    sDebugOut << pad << "Number of particles: " << mParticles.size() << std::endl;
    sDebugOut << pad << "Gravity: " << mGravity << std::endl;
    sDebugOut << pad << "Drag Force: " << mDragForce << std::endl;
}

void COParticleSystem::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    ReadGraphicsBlock(in);
    float gravity = 0.0f, drag = 0.0f, fade = 0.0f;
    // The three numbers are taken together or not at all: if the third fails to parse, the first
    // two are dropped as well and the members keep their values.
    if (in >> gravity >> drag >> fade)
    {
        mGravity = gravity;
        mDragForce = drag;
        mFadeRate = fade;
    }
    else
    {
        // A failed stream refuses further reads, so the error is cleared before skipping to the
        // block's end.
        in.clear();
    }
    SkipToBlockEnd(in);
}
}
