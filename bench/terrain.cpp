// Height-map figures: building a 256 x 256 map, height queries, and the time
// of one frame of the test track at 800 x 600 (whole frames through the
// object manager, and the world's draw alone, near the start line and with
// the whole track in view), the same frame while eight cars paint, the
// minimap's draw alone, and the longest frame of a level switch.
//
// The figures to read are the CPU column (the main thread's CPU time per
// frame: what the game itself spends; Mesa's software rasteriser draws the
// pixels on threads of its own) and the wall time with its fps counter.
#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "core/math/Random.h"
#include "platform/MessageBox.h"
#include "render/GameWorld.h"
#include "render/HeightMap.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <ctime>

using GRAPHICS::COHeightMap;

namespace
{
std::vector<float> RollingHeights(int n)
{
    std::vector<float> h(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            h[static_cast<size_t>(r) * n + c] = 0.5f + 0.25f * std::sin(c * 0.11f) * std::cos(r * 0.07f);
    return h;
}
} // namespace

static void BM_BuildHeightMap256(benchmark::State& state)
{
    const std::vector<float> heights = RollingHeights(256);
    for (auto _ : state)
    {
        COHeightMap map("Bench", 2000, 2000, 256, 256, heights);
        benchmark::DoNotOptimize(map.mVertices.data());
    }
}
BENCHMARK(BM_BuildHeightMap256)->Unit(benchmark::kMillisecond);

static void BM_GetHeight(benchmark::State& state)
{
    COHeightMap map("Bench", 2000, 2000, 256, 256, RollingHeights(256));
    std::vector<MATH::SVector2<float>> points;
    unsigned s = 12345;
    for (int i = 0; i < 4096; ++i)
    {
        s = s * 1664525u + 1013904223u;
        const float gx = (s >> 8) % 26000 / 100.0f - 2.0f; // a few beyond the border too
        s = s * 1664525u + 1013904223u;
        const float gz = (s >> 8) % 26000 / 100.0f - 2.0f;
        points.emplace_back(gx, gz);
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.GetHeight(points[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_GetHeight);

namespace
{
// The real game, first level "Test Track", run from the runtime tree.
class CTrackGame
{
public:
    CTrackGame()
    {
        namespace fs = std::filesystem;
        mOld = fs::current_path();
        mSetup = fs::temp_directory_path() / ("tt_bench_track_" + std::to_string(::getpid()) + ".dat");
        std::ofstream(mSetup) << "[Data/graphics/graphicsinit.dat]\n[unused]\n[Data/levels.obt]\n[Test Track]\n";
        fs::current_path(TT_RUNTIME_DIR);
        PLATFORM::SetMessageBoxSink([](const std::string&, const std::string&) {});
        mManager = new CObjectManager(mSetup.string());
        for (int i = 0; i < 20000 && !Ready(); ++i)
        {
            mManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~CTrackGame()
    {
        delete CObjectManager::sManager;
        std::filesystem::current_path(mOld);
        std::filesystem::remove(mSetup);
    }
    bool Ready() const { return mManager->mCurrentLevel && mManager->mCurrentLevel->IsLoaded() && World(); }
    GRAPHICS::CGameWorld* World() const
    {
        return mManager->mCurrentLevel ? dynamic_cast<GRAPHICS::CGameWorld*>(mManager->mCurrentLevel->mGameWorld)
                                       : nullptr;
    }
    CObjectManager* mManager = nullptr;

private:
    std::filesystem::path mOld, mSetup;
};

GRAPHICS::COHeightMap* PaintMapOf(CObjectManager* manager)
{
    auto* level = dynamic_cast<MANAGER::CRaceLevel*>(manager->mCurrentLevel);
    return level ? dynamic_cast<COHeightMap*>(level->mPaintMap) : nullptr;
}

// What the race's painting does to the paint layer, per car and frame: a disc
// of vertices round the car gets the team's colour, more paint and a little
// height, through the map's writers as the game paints. The cars drive round
// circles on the track.
class CScriptedPainters
{
public:
    static constexpr int Cars = 8;
    static constexpr int Radius = 3;

    void Paint(COHeightMap& paint)
    {
        ++mFrame;
        for (int car = 0; car < Cars; ++car)
        {
            const double a = mFrame * 0.02 + car * 0.785;
            const int ci = paint.mSegmentsX / 2 + static_cast<int>(std::cos(a) * (30 + 8 * car));
            const int ck = paint.mSegmentsZ / 2 + static_cast<int>(std::sin(a) * (30 + 8 * car));
            for (int i = ci - Radius; i <= ci + Radius; ++i)
                for (int k = ck - Radius; k <= ck + Radius; ++k)
                {
                    if (i < 0 || k < 0 || i > paint.mSegmentsX || k > paint.mSegmentsZ ||
                        (i - ci) * (i - ci) + (k - ck) * (k - ck) > Radius * Radius)
                        continue;
                    const MATH::SVector4<float> c = paint.GetVertexColor(i, k);
                    paint.SetVertexColor(i, k,
                                         MATH::SVector4<float>(car % 2 ? 1.0f : 0.1f, car % 3 ? 0.2f : 0.9f, 0.3f,
                                                               std::min(c.w + 0.05f, 1.0f)));
                    paint.SetVertexHeight(i, k, std::min(paint.GetVertexHeight(i, k) + 0.01f, 170.0f));
                }
        }
    }

private:
    long mFrame = 0;
};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void TrackFrames(benchmark::State& state, const char* camera, bool worldOnly, bool painting = false)
{
    CTrackGame game;
    if (!game.Ready())
    {
        state.SkipWithError("the test track did not load");
        return;
    }
    game.World()->SetCamera(camera);
    auto* ground = dynamic_cast<COHeightMap*>(
        dynamic_cast<MANAGER::CRaceLevel*>(game.mManager->mCurrentLevel)->mGroundMap);
    COHeightMap* paint = PaintMapOf(game.mManager);
    CScriptedPainters painters;
    for (int i = 0; i < 3; ++i) // compile the visible blocks first
        game.mManager->Update();
    for (auto _ : state)
    {
        if (painting && paint)
            painters.Paint(*paint);
        if (worldOnly)
        {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            game.World()->Draw();
            glFinish();
        }
        else
        {
            game.mManager->Update();
        }
    }
    state.counters["blocks"] = ground ? ground->mBlocksDrawn : 0;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

static void BM_TrackFrame_Start(benchmark::State& state) { TrackFrames(state, "Start Camera", false); }
static void BM_TrackFrame_Overview(benchmark::State& state) { TrackFrames(state, "Overview Camera", false); }
static void BM_TrackFrame_Start_8CarsPainting(benchmark::State& state)
{
    TrackFrames(state, "Start Camera", false, true);
}
static void BM_TrackFrame_Overview_8CarsPainting(benchmark::State& state)
{
    TrackFrames(state, "Overview Camera", false, true);
}
static void BM_TrackWorldDraw_Start(benchmark::State& state) { TrackFrames(state, "Start Camera", true); }
static void BM_TrackWorldDraw_Overview(benchmark::State& state) { TrackFrames(state, "Overview Camera", true); }
BENCHMARK(BM_TrackFrame_Start)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackFrame_Overview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackFrame_Start_8CarsPainting)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackFrame_Overview_8CarsPainting)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackWorldDraw_Start)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackWorldDraw_Overview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The minimap's draw alone (its picture, the paint and no blips) in the HUD's
// view, while eight cars paint; the argument 0 paints nothing.
static void BM_MiniMapDraw(benchmark::State& state)
{
    CTrackGame game;
    auto* level = dynamic_cast<MANAGER::CRaceLevel*>(game.mManager->mCurrentLevel);
    if (!game.Ready() || !level || !level->mMiniMap)
    {
        state.SkipWithError("the test track has no minimap");
        return;
    }
    COHeightMap* paint = PaintMapOf(game.mManager);
    CScriptedPainters painters;
    for (int i = 0; i < 3; ++i)
        game.mManager->Update();
    for (auto _ : state)
    {
        state.PauseTiming();
        if (state.range(0) && paint)
            painters.Paint(*paint);
        state.ResumeTiming();
        level->mMiniMap->Draw();
        glFinish();
    }
}
BENCHMARK(BM_MiniMapDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A switch from the test track to the test track: every frame from the
// switch until three frames after the level has loaded, as the main loop
// runs them; the figures are the longest frame's wall and main-thread CPU
// time (the loader thread's reading is not in them).
static void BM_LevelSwitchLongestFrame(benchmark::State& state)
{
    CTrackGame game;
    if (!game.Ready())
    {
        state.SkipWithError("the test track did not load");
        return;
    }
    double longestWall = 0, longestCpu = 0, frames = 0;
    for (auto _ : state)
    {
        // As the console's switch does: the frame's end performs it.
        game.mManager->SetNextLevel("Test Track");
        game.mManager->mSwitchPending = true;
        int after = 0;
        for (int i = 0; i < 20000 && after < 3; ++i)
        {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuMs();
            game.mManager->Update();
            const double c1 = ThreadCpuMs();
            const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longestWall = std::max(longestWall, wall);
            longestCpu = std::max(longestCpu, c1 - c0);
            ++frames;
            if (game.Ready() && !game.mManager->mSwitchPending)
                ++after;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["longest_frame_ms"] = longestWall;
    state.counters["longest_frame_cpu_ms"] = longestCpu;
    state.counters["frames"] = frames / double(state.iterations());
}
BENCHMARK(BM_LevelSwitchLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
