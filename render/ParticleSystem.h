#pragma once
#include "core/math/Vector.h"
#include "render/GraphicsObject.h"

#include <cstddef>
#include <istream>
#include <list>
#include <string>
#include <vector>

namespace GRAPHICS
{
// A cloud of coloured points in its owner's frame (positions relative to the
// owner), moved under gravity and drag, fading, and drawn as point sprites
// with distance attenuation. Particles and systems come from pools.
class COParticleSystem : public COBase
{
public:
    struct SParticle
    {
        MATH::SVector3<float> position;
        MATH::SVector3<float> velocity;
        float colour[4];
        float size;
        double life;
    };

    explicit COParticleSystem(const std::string& name);
    explicit COParticleSystem(std::istream& in);
    COParticleSystem(const COParticleSystem& other);
    ~COParticleSystem() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    void Update() override;
    void Draw() override;
    CBaseObject* Clone() override { return new COParticleSystem(*this); }
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    // Never culled as a whole: the particles are culled one by one.
    float GetRadius() override { return 0.0f; }

    void AddParticle(const MATH::SVector3<float>& position, const MATH::SVector3<float>& velocity,
                     const float colour[4], float size, double life);
    // One step of the simulation with an explicit frame time (Update uses
    // the world timer's).
    void Step(double dt);
    void Clear();

    const std::list<SParticle*>& Particles() const { return mParticles; }

    float mGravity = 0.0f;
    float mDragForce = 0.0f;
    float mFadeRate = 0.0f;

private:
    static SParticle* NewParticle(const SParticle& value);
    static void FreeParticle(SParticle* particle);

    std::list<SParticle*> mParticles;
    // The draw's vertex array, reused from frame to frame (its storage grows
    // to the largest count drawn and stays).
    static constexpr int FloatsPerParticle = 7;
    std::vector<float> mDrawn;
};
}
