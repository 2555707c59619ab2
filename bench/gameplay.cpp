// One race frame without drawing: the level's behaviours and the physics on
// the test track's terrain, with 8 cars driven (accelerating and steering,
// painting under themselves, held down and kept upright) and 200 paint
// shots alive in the air.
#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/PaintBehavior.h"
#include "input/Input.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int Cars = 8;
constexpr int Projectiles = 200;

// The temporary stream closes at the end of its statement, so the text is on disk before the level
// loader opens the file.
void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Builds one car's object line. Cars stand on a slant from (688, 24, 23) for car 0 to (744, 24,
// 324) for car 7, and the behaviour list assigns teams 1, 2, 3, 4, 1, 2, 3, 4.
std::string CarLine(int i)
{
    const float x = 688.0f + 8.0f * i, z = 23.0f + 43.0f * i;
    return "\t[WOR [GAM [BAS \"Car " + std::to_string(i) + "\" P A] (" + std::to_string(x) + ",24," +
           std::to_string(z) + ") (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 3 0] \"Car\" \"Look\" \"\" " +
           "\"AIPlayerGetID/PlayerFlagsInit/PlayerAssignTeam" + std::to_string(i % 4 + 1) +
           "/MagneticGround/AutoRight/Shadowing/PlayerBehavior\"]\n";
}

// Writes a miniature level into a scratch directory, loads it through the normal object manager
// and leaves it ready for Frame to step. If loading fails, level can stay null; the later setup
// steps then do nothing and the benchmark reports the error.
struct SRace
{
    std::filesystem::path dir;
    std::filesystem::path old;
    CObjectManager* manager = nullptr;
    MANAGER::CRaceLevel* level = nullptr;
    std::vector<std::unique_ptr<INPUT::CVirtualInput>> inputs;

    SRace()
    {
        old = std::filesystem::current_path();
        // The process id in the name keeps benchmark processes running at the same time out of
        // each other's files.
        dir = std::filesystem::temp_directory_path() / ("tt_bench_race_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data");
        std::filesystem::current_path(dir);
        // Used after the directory change, so this path has to be absolute.
        const std::string runtime = TT_RUNTIME_DIR;
        std::filesystem::copy_file(runtime + "/data/physicstemplates.obt", "data/physicstemplates.obt",
                                   std::filesystem::copy_options::overwrite_existing);
        Write("data/setup.dat", "[x]\n[unused]\n[data/levels.obt]\n[Race]\n");
        // The files form a chain: setup.dat names this list and the level "Race", and the list
        // names the template file t.obt and the object file o.obt.
        Write("data/levels.obt",
              "[RLV [LVL [BAS \"Race\" N A] \"data/race/t.obt\" \"data/race/o.obt\" \"\" 0 ] (8 4) ]\n");
        // The height images are read in place from the runtime directory rather than copied. The
        // names Ground, Paint, Spray and Look are what the object lines below refer to.
        Write("data/race/t.obt",
              "[HMP [GRA [BAS \"Ground\" N A] \"\" (1,1,1,1) \"\" 0 0] 2000 2000 \"" + runtime +
                  "/data/textures/track/track_height.png\" \"\" (1,160,1) 16]\n"
                  "[HMP [GRA [BAS \"Paint\" N A] \"\" (0,0,0,0) \"\" 0 1] 2000 2000 \"" +
                  runtime + "/data/textures/track/paint_height.png\" \"\" (1,160,1) 16]\n"
                            "[PAR [GRA [BAS \"Spray\" N A] \"\" (1,1,1,1) \"\" 0 1] 40 0.8 0.5]\n"
                            "[GRA [BAS \"Look\" N A] \"\" (1,1,1,1) \"\" 0 0]\n");
        std::string objects =
            "[GWO [BAS \"Game World\" N A] (0,0,0,1) (1,1,1,1) (0,1,0,0) \"\" \"\"]\n"
            "\t[WOR [GAM [BAS \"Ground Map\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Ground\" \"\" \"\"]\n"
            "\t[WOR [GAM [BAS \"Paint Map\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Paint\" \"\" \"\"]\n"
            "\t[WOR [GAM [BAS \"Paint Particle System\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Spray\" \"\" \"\"]\n"
            "\t[WOR [GAM [BAS \"PaintTemplate\" P N] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 3 0] \"PaintShot\" \"Look\" \"\" \"Shadowing\"]\n";
        // The cars must follow the Game World entry and precede Collision Surfaces to be found
        // among the world's children later.
        for (int i = 0; i < Cars; ++i)
            objects += CarLine(i);
        objects += "[BAS \"Collision Surfaces\" N A]\n";
        Write("data/race/o.obt", objects);

        CObjectManager::SOptions headless;
        headless.createWindow = false;
        manager = new CObjectManager("data/setup.dat", headless);
        // Loading advances over repeated updates, so this polls with a 1 ms pause and gives up
        // after 4000 tries, at least four seconds.
        for (int i = 0; i < 4000 && !(manager->mCurrentLevel && manager->mCurrentLevel->IsLoaded()); ++i)
        {
            manager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        level = MANAGER::CurrentRaceLevel();
        // Settle the cars, then hold accelerate and a little steering on each.
        for (int i = 0; i < 40; ++i)
            Frame();
        // Collects the world's children that have a driver behaviour, which leaves out the maps,
        // the particle system and the paint template.
        std::vector<CWorldObject*> cars;
        for (CBaseObject* c = level && level->mGameWorld ? level->mGameWorld->mChild : nullptr; c; c = c->mNext)
            if (auto* car = dynamic_cast<CWorldObject*>(c); car && BEHAVIOR::FindDriverBehavior(car))
                cars.push_back(car);
        for (std::size_t i = 0; i < cars.size(); ++i)
        {
            inputs.emplace_back(new INPUT::CVirtualInput("Drive"));
            inputs.back()->mControls[INPUT::CONTROL_ACCELERATE] = 1;
            // Odd cars steer left and even ones right. The behaviour gets a bare pointer, so
            // inputs has to keep each control set alive as long as the cars.
            inputs.back()->mControls[i % 2 ? INPUT::CONTROL_LEFT : INPUT::CONTROL_RIGHT] = 1;
            BEHAVIOR::FindDriverBehavior(cars[i])->SetInput(inputs.back().get());
        }
        // Shots in the air over the track, floating so they stay alive.
        for (int i = 0; i < Projectiles && !cars.empty(); ++i)
        {
            // Shots form a grid of 20 columns and 10 rows at five heights. Shot 47 is in column 7,
            // row 2, at height step 2: (-210, 280, -420).
            const MATH::SVector3<float> at(-700.0f + float(i % 20) * 70.0f, 260.0f + float(i % 5) * 10.0f,
                                           -700.0f + float(i / 20) * 140.0f);
            // The angle turns by 0.61 radians per shot, so headings differ while the horizontal
            // speed is 20 for every shot.
            const float a = float(i) * 0.61f;
            CWorldObject* shot = BEHAVIOR::SpawnProjectile(cars[static_cast<std::size_t>(i) % cars.size()], at,
                                                           {std::cos(a) * 20.0f, 0.0f, std::sin(a) * 20.0f},
                                                           {1, 0, 0}, 0);
            if (shot && shot->mPhysicsObject && shot->mPhysicsObject->mBody)
                shot->mPhysicsObject->mBody->mGravity = 0;
        }
    }
    ~SRace()
    {
        // The manager goes first, while the inputs that the drivers point to still exist; the
        // directory is left before it is removed.
        delete manager;
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }

    // Steps the race by a fixed 0.025 s however long the real frame took, so iterations simulate
    // equal time. The timer is set before the level and physics run, and cleaning waits until both
    // are done. The 40 settling frames make one second of game time.
    void Frame()
    {
        if (!level)
            return;
        TIMER::CGameTimer::pWorldTimer->SetValue(0.025);
        level->Update();
        PHYSICS::CPhysicsEngine::Instance->Update();
        manager->Clean();
    }

    int LiveShots() const
    {
        int n = 0;
        // A shot's name is "Paint" and eight upper-case hex digits, such as Paint0000001F.
        // "PaintTemplate" also has 13 characters, so the digit test is needed to keep it out of
        // the count.
        for (CBaseObject* c = level && level->mGameWorld ? level->mGameWorld->mChild : nullptr; c; c = c->mNext)
            n += c->mName.size() == 13 && c->mName.rfind("Paint", 0) == 0 &&
                 c->mName.find_first_not_of("0123456789ABCDEF", 5) == std::string::npos && !c->IsDead();
        return n;
    }
};

void RaceFrame(benchmark::State& state)
{
    SRace race;
    if (!race.level)
    {
        // SkipWithError does not leave the function by itself, so the return is needed.
        state.SkipWithError("the race level did not load");
        return;
    }
    for (auto _ : state)
        race.Frame();
    state.counters["cars"] = Cars;
    // Counted after the timed loop, so the figure shows how many shots survived the run, not how
    // many were spawned.
    state.counters["shots"] = race.LiveShots();
}
BENCHMARK(RaceFrame)->Unit(benchmark::kMicrosecond);
}
