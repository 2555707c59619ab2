// Training speed of the AI drivers' 3-12-2 network, and the time of the
// build's own training run of the shipped weights.
#include "neural/NeuralNetwork.h"
#include "platform/base/Random.h"
#include "tools/aiexamples/AIExamples.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
void LoadExamples(CNeuralNetwork::TPatternSet& inputs, CNeuralNetwork::TPatternSet& targets)
{
    for (const AITOOLS::SExample& e : AITOOLS::BuildExamples())
    {
        inputs.push_back({e.mSpeed, e.mCosine, e.mSide});
        targets.push_back({e.mThrottle, e.mSteer});
    }
}

// One epoch over the AI examples per iteration; the rate is pattern
// presentations (forward pass and weight update) per second.
void BM_TrainPatterns(benchmark::State& state)
{
    CNeuralNetwork::TPatternSet inputs, targets;
    LoadExamples(inputs, targets);
    PLATFORM::Srand(1);
    CNeuralNetwork net(SNetworkSettings{3, 2, 1, 12, 0.5f});
    for (auto _ : state)
    {
        net.RunEpoch(inputs, targets);
        benchmark::DoNotOptimize(net.Error());
    }
    state.counters["patterns/s"] =
        benchmark::Counter(double(state.iterations()) * double(inputs.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrainPatterns);

// The per-frame query of an AI car.
void BM_FeedForward(benchmark::State& state)
{
    CNeuralNetwork net(SNetworkSettings{3, 2, 1, 12, 0.5f});
    for (auto _ : state)
        benchmark::DoNotOptimize(net.FeedForward({0.4f, 0.7f, -0.2f}));
}
BENCHMARK(BM_FeedForward);

// The build's training run: grades answering the build's own dialogue on the
// same examples file, as a separate process.
void BM_BuildTrainingRun(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tt_bench_grades_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "aiexamples.txt");
        AITOOLS::WriteExamples(out);
    }
    const std::string cmd = "cd '" + dir.string() + "' && '" + TT_RUNTIME_DIR + "/grades' < '" + TT_SOURCE_DIR +
                            "/tools/aiexamples/grades-dialogue.txt' > /dev/null";
    for (auto _ : state)
    {
        if (std::system(cmd.c_str()) != 0)
        {
            state.SkipWithError("grades failed");
            break;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_BuildTrainingRun)->Unit(benchmark::kMillisecond)->Iterations(3);
}
