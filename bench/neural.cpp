// Training speed of the AI drivers' 3-12-2 network, and the time of the
// build's own training run of the shipped weights.
#include "neural/NeuralNetwork.h"
#include "platform/base/Random.h"
#include "tools/aiexamples/AIExamples.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/resource.h>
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

// CPU seconds (user and system) of the waited-for children so far.
double ChildrenCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Runs a command, returns its standard output ("" on failure).
std::string Capture(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r"))
    {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        if (::pclose(p) != 0)
            out.clear();
    }
    return out;
}

double ErrorIn(const std::string& out)
{
    std::smatch m;
    static const std::regex error("Error: ([-+0-9.eE]+)");
    return std::regex_search(out, m, error) ? std::stod(m[1]) : -1.0;
}

#ifdef TT_FANN_TRAINER
// The whole grades process against the reference library's online training
// of the same 3-12-2 network, from the same starting weights, on the same
// examples (each in its own file format, each read by its own program) for
// the same 4001 epochs (grades' limit of 4000 runs one more). The two run in
// turn within each iteration; the figures are their CPU times (user and
// system, from the kernel's accounting of the children), so the load of a
// shared machine weighs on both alike.
void BM_GradesAgainstReference(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tt_bench_fann_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<AITOOLS::SExample> examples = AITOOLS::BuildExamples();
    {
        std::ofstream out(dir / "aiexamples.txt");
        AITOOLS::WriteExamples(out);
        std::ofstream fann(dir / "aiexamples.fann");
        fann << examples.size() << " 3 2\n";
        for (const AITOOLS::SExample& e : examples)
            fann << e.mSpeed << ' ' << e.mCosine << ' ' << e.mSide << '\n' << e.mThrottle << ' ' << e.mSteer << '\n';
    }
    // TT_BENCH_GRADES names another grades to measure (an older build).
    const char* other = std::getenv("TT_BENCH_GRADES");
    const std::string program = other ? other : std::string(TT_RUNTIME_DIR) + "/grades";
    const std::string grades = "cd '" + dir.string() + "' && '" + program + "' < '" + TT_SOURCE_DIR +
                               "/tools/aiexamples/grades-dialogue.txt'";
    const std::string reference = std::string("'") + TT_FANN_TRAINER + "' '" + (dir / "aiexamples.fann").string() + "' 4001";
    double gradesCpu = 0, referenceCpu = 0, gradesError = -1, referenceError = -1;
    for (auto _ : state)
    {
        double t0 = ChildrenCpuSeconds();
        gradesError = ErrorIn(Capture(grades));
        double t1 = ChildrenCpuSeconds();
        referenceError = ErrorIn(Capture(reference));
        double t2 = ChildrenCpuSeconds();
        gradesCpu += t1 - t0;
        referenceCpu += t2 - t1;
        state.SetIterationTime(t1 - t0);
        if (gradesError < 0 || referenceError < 0)
        {
            state.SkipWithError("a trainer failed");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["grades_cpu_ms"] = 1000.0 * gradesCpu / n;
    state.counters["reference_cpu_ms"] = 1000.0 * referenceCpu / n;
    state.counters["speedup"] = gradesCpu > 0 ? referenceCpu / gradesCpu : 0.0;
    state.counters["grades_error"] = gradesError;
    state.counters["reference_error"] = referenceError;
    fs::remove_all(dir);
}
BENCHMARK(BM_GradesAgainstReference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
#endif
}
