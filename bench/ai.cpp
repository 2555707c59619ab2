// The AI drivers' own work per car and frame: target upkeep, the network's
// steering, the seven probes and the fuzzy rules (the driver behaviour the
// AI then runs is the same as a human player's and is measured elsewhere).
// A race of 8 AI cars among turrets, pads, trees and flying paint.
#include "ai/AIBehavior.h"
#include "core/GameObject.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Owns a whole race for the benchmark. The pointers in cars refer to entries of objects and are
// valid only until that list is cleared.
struct SRace
{
    std::unique_ptr<PHYSICS::CPhysicsEngine> engine;
    std::unique_ptr<TIMER::CGameTimer> timer;
    std::vector<std::unique_ptr<CWorldObject>> objects;
    std::vector<CWorldObject*> cars;
    std::vector<std::unique_ptr<BEHAVIOR::CAIBehavior>> drivers;
    std::unique_ptr<BEHAVIOR::CAIBehavior> prototype;

    SRace()
    {
        // The physics templates are opened by a relative path, so the working directory has to be
        // set first.
        std::filesystem::current_path(TT_RUNTIME_DIR);
        engine.reset(new PHYSICS::CPhysicsEngine("data/physicstemplates.obt"));
        timer.reset(new TIMER::CGameTimer("World Timer"));
        TIMER::CGameTimer::pWorldTimer = timer.get();
        timer->SetValue(0.025);
        // The id manager is a singleton that outlives this struct, and the benchmark library may
        // run the function several times, so ids from an earlier race are dropped before new ones
        // are acquired.
        ID::CIDManager::Instance().Reset();
        // Integer division pairs the cars: team values run 0, 0, 1, 1, 2, 2, 3, 3.
        for (int i = 0; i < 8; ++i)
            cars.push_back(Add("Car", "Car", {-600.0f + 170.0f * i, 20, 100.0f}, float(i / 2), ID::ID_AI_PLAYER));
        for (int i = 0; i < 6; ++i)
            Add("Turret", "Turret", {-500.0f + 200.0f * i, 20, -300.0f}, 8.0f, ID::ID_TURRET);
        for (int i = 0; i < 12; ++i)
            Add("Tree", "Immobile", {-700.0f + 120.0f * i, 20, 300.0f}, 8.0f, -1);
        // The shots lie 10 units beyond the cars' row in z and 20 above it, spread over nearly the
        // same x range.
        for (int i = 0; i < 40; ++i)
            Add("Paint", "PaintShot", {-600.0f + 30.0f * i, 40, 110.0f}, 0.0f, -1);
        prototype = std::make_unique<BEHAVIOR::CAIBehavior>("EasyAI");
        for (std::size_t i = 0; i < cars.size(); ++i)
            drivers.emplace_back(static_cast<BEHAVIOR::CAIBehavior*>(prototype->Clone()));
    }
    ~SRace()
    {
        // Drivers and objects go while the engine and timer still exist, since those members are
        // destroyed after this body. The global timer pointer is cleared before its timer is
        // freed.
        drivers.clear();
        objects.clear();
        ID::CIDManager::Instance().Reset();
        TIMER::CGameTimer::pWorldTimer = nullptr;
    }

    // A negative kind registers no id, as for trees and paint. An object whose template yields no
    // physics object is still kept, but without a body in the engine.
    CWorldObject* Add(const char* name, const char* tmpl, MATH::SVector3<float> at, float team, int kind)
    {
        objects.emplace_back(new CWorldObject(name, at));
        CWorldObject* obj = objects.back().get();
        obj->mFlags["Team"] = team;
        obj->mPhysicsObject = PHYSICS::CPhysicsObject::Create(tmpl, obj);
        if (obj->mPhysicsObject)
            engine->AddBody(obj->mPhysicsObject->mBody);
        if (kind >= 0)
            ID::CIDManager::Instance().AcquireID(obj, kind);
        return obj;
    }
};

void BM_AIDriversFrame(benchmark::State& state)
{
    // Setup stays outside the timed loop, which runs only the decisions; the engine is not stepped
    // between iterations.
    SRace race;
    for (auto _ : state)
        for (std::size_t i = 0; i < race.cars.size(); ++i)
            race.drivers[i]->Decide(*race.cars[i], 0.025);
    state.counters["cars"] = static_cast<double>(race.cars.size());
    state.counters["bodies"] = static_cast<double>(race.engine->mBodies.size());
    // The inverted rate gives seconds per decision: 1000 iterations of 8 cars in 0.08 s are 8000
    // decisions, so 10 microseconds each.
    state.counters["per_car"] = benchmark::Counter(static_cast<double>(state.iterations() * race.cars.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AIDriversFrame)->Unit(benchmark::kMicrosecond);
}
