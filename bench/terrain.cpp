// Height-map figures: building a 256 x 256 map, height queries, and the time
// of one frame of the test track at 800 x 600 (whole frames through the
// object manager, and the world's draw alone, near the start line and with
// the whole track in view).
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
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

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

void TrackFrames(benchmark::State& state, const char* camera, bool worldOnly)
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
    for (int i = 0; i < 3; ++i) // compile the visible blocks first
        game.mManager->Update();
    for (auto _ : state)
    {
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
static void BM_TrackWorldDraw_Start(benchmark::State& state) { TrackFrames(state, "Start Camera", true); }
static void BM_TrackWorldDraw_Overview(benchmark::State& state) { TrackFrames(state, "Overview Camera", true); }
BENCHMARK(BM_TrackFrame_Start)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackFrame_Overview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackWorldDraw_Start)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrackWorldDraw_Overview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
