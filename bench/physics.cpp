// One physics frame on a 256 x 256 track with 8 cars and N projectiles, and
// the AI drivers' segment probes.
#include "core/GameObject.h"
#include "core/GameTimer.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/HeightMap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Cells = 256;
constexpr float Size = 2048.0f; // 8 units per cell

// The fixture keeps each body's owning object in owners and the raw body pointer in bodies, at the
// same index. The first eight entries are the cars and the shots follow, and ResetProjectiles
// relies on that order.
struct STrack
{
    std::unique_ptr<PHYSICS::CPhysicsEngine> engine;
    std::unique_ptr<CGameObject> ground;
    std::unique_ptr<TIMER::CGameTimer> timer;
    std::vector<std::unique_ptr<CGameObject>> owners;
    std::vector<PHYSICS::CRigidBody*> bodies;
    int cars = 0;

    explicit STrack(int projectiles)
    {
        engine.reset(new PHYSICS::CPhysicsEngine(std::string(TT_RUNTIME_DIR) + "/data/physicstemplates.obt"));
        timer.reset(new TIMER::CGameTimer("World Timer"));
        // With a step of 0.025, 40 updates make the one second of game time after which
        // BM_PhysicsFrame throws the shots again.
        timer->SetValue(0.025);
        std::vector<float> h;
        for (int r = 0; r < Cells; ++r)
            for (int c = 0; c < Cells; ++c)
                h.push_back(0.5f + 0.25f * std::sin(c * 0.07f) * std::cos(r * 0.05f));
        auto* map = new GRAPHICS::COHeightMap("ground", Size, Size, Cells, Cells, h);
        map->SetScale(1, 60, 1);
        ground.reset(new CGameObject("Ground Map", {}));
        ground->LinkNewChildren(map);
        engine->InitializeLevel(map, nullptr);
        for (int i = 0; i < 8; ++i)
            Add("Car", {-600.0f + 170.0f * i, 80, 100.0f});
        cars = 8;
        // The zero position is only a placeholder, as ResetProjectiles gives the shots their real
        // start before the first update.
        for (int i = 0; i < projectiles; ++i)
            Add("PaintShot", {0, 0, 0});
        ResetProjectiles();
    }
    // Bodies go first, while the owners they point to and the engine still exist. The engine is
    // reset by hand because it is declared first and would otherwise be destroyed last, after the
    // ground it was initialised with.
    ~STrack()
    {
        for (auto* b : bodies)
            delete b;
        bodies.clear();
        engine.reset();
    }

    void Add(const char* tmpl, MATH::SVector3<float> at)
    {
        owners.emplace_back(new CGameObject(tmpl, at));
        auto* b = PHYSICS::CRigidBody::Create(tmpl, tmpl, owners.back().get());
        bodies.push_back(b);
        engine->AddBody(b);
    }

    // Shots thrown from above the cars across the track, as weapons do.
    void ResetProjectiles()
    {
        // Starting at cars leaves the cars where the simulation has taken them.
        for (std::size_t i = cars; i < bodies.size(); ++i)
        {
            PHYSICS::CRigidBody* b = bodies[i];
            const float a = float(i) * 0.61f;
            // Rows hold 40 shots, and i / 40 is an integer division that picks the row. Shot 50
            // gets x = -700 + 10 * 35 = -350, y = 90 + 1 * 5 = 95 and z = -300 + 1 * 25 = -275.
            b->mOwner->mPosition = {-700.0f + float(i % 40) * 35.0f, 90.0f + float(i % 7) * 5.0f,
                                    -300.0f + float(i / 40) * 25.0f};
            b->mOwner->mVelocity = {std::cos(a) * 150.0f, 40.0f, std::sin(a) * 150.0f};
            // Momentum is stored apart from velocity, so both are set and agree for the body's
            // mass.
            b->mLinearMomentum = b->mOwner->mVelocity * b->Mass();
            b->mOwner->mState &= ~OBJECT_STATE_DEAD;
            // The position was written directly on the owner, so the engine's grid has to be
            // brought up to date for this body.
            engine->UpdateGrid(b);
        }
    }
};

void BM_PhysicsFrame(benchmark::State& state)
{
    STrack track(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state)
    {
        track.engine->Update();
        if (++frame % 40 == 0) // a second of game time: throw again
        {
            state.PauseTiming();
            track.ResetProjectiles();
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = static_cast<double>(track.bodies.size());
}
BENCHMARK(BM_PhysicsFrame)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_QuerySegment(benchmark::State& state)
{
    STrack track(static_cast<int>(state.range(0)));
    // Twenty untimed updates, half a second of game time, move the bodies on from their starting
    // pattern before probing.
    for (int i = 0; i < 20; ++i)
        track.engine->Update();
    for (auto _ : state)
    {
        // 8 cars, 7 feelers each (ahead, to the sides and forward-offset).
        for (int c = 0; c < 8; ++c)
        {
            const MATH::SVector3<float> p = track.bodies[c]->mOwner->mPosition;
            for (int k = 0; k < 7; ++k)
            {
                // The angles run from -1.2 to 1.2 radians; k = 3 gives 0, a level probe 80 units
                // straight along +z.
                const float a = -1.2f + 0.4f * k;
                const MATH::SLineSegment3D seg{p, p + MATH::SVector3<float>(std::sin(a) * 80.0f, 0, std::cos(a) * 80.0f)};
                float f;
                CGameObject* hit;
                benchmark::DoNotOptimize(track.engine->QuerySegment(seg, &f, &hit));
            }
        }
    }
}
BENCHMARK(BM_QuerySegment)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// One probe through empty space (a corner of the track no body comes near):
// its cost should not grow with the bodies elsewhere.
void BM_QuerySegmentEmptySpace(benchmark::State& state)
{
    STrack track(static_cast<int>(state.range(0)));
    for (int i = 0; i < 20; ++i)
        track.engine->Update();
    // Shots start with x up to 665 and z up to 200 even at 800 projectiles, well short of this
    // corner.
    const MATH::SLineSegment3D seg{{850.0f, 60.0f, 850.0f}, {800.0f, 60.0f, 910.0f}};
    for (auto _ : state)
    {
        float f;
        CGameObject* hit;
        benchmark::DoNotOptimize(track.engine->QuerySegment(seg, &f, &hit));
    }
}
BENCHMARK(BM_QuerySegmentEmptySpace)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kNanosecond);
}
