// Throughput of the balance simulator: game seconds simulated per wall second, for one worker and for
// all the workers the machine lets this process run at once.
// One worker: levels 1-10 played one after another in this process exactly as a simulator worker
// plays them (PlayTrial: boot, level load, start, bot, until the decision, teardown), so boot and
// level load are included; the figure is the game time played over the wall time it took.
// All workers: a real 200-run study (`kest-paint simulate --levels 1-10 --runs 20`) with one worker
// per core of this process's CPU affinity mask (run under `taskset -c ...` to choose them), timed
// from outside; its figure per worker is set against the one-worker figure.
// Goals: one worker at least 100x real time; all workers on N cores at least 0.9 N times one worker.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/TempDir.h"
#include "MedianReporter.h"
#include "app/LevelTrial.h"
#include "app/SimulationReport.h"
#include "app/Simulator.h"
#include "runtime/core/Log.h"

namespace {

constexpr double kOneWorkerGoal = 100;
constexpr double kScalingGoal = 0.9;

// Plays one trial of each of levels 1-10; answers the game seconds played.
double PlaySet(uint64_t seed) {
    double gameSeconds = 0;
    for (int level = 1; level <= 10; ++level) {
        TempDir data;
        kest::TrialOptions t;
        t.level = level;
        t.seed = seed;
        t.dataDir = data.path;
        gameSeconds += kest::PlayTrial(t).gameSeconds;
    }
    return gameSeconds;
}

void BM_OneWorker(benchmark::State& state) {
    kest::Log::SetStderrLevel(kest::LogLevel::Error);
    double game = 0;
    uint64_t seed = 1;
    for (auto _ : state) game += PlaySet(seed++);
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(game, benchmark::Counter::kIsRate);  // game seconds over the measured real time
}
BENCHMARK(BM_OneWorker)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->UseRealTime();

struct Study {
    double wallSeconds = 0;
    double gameSeconds = 0;
    size_t runs = 0;
};

// A 200-run study through the simulator itself, with `workers` worker processes of kest-paint.
Study RunStudy(const std::filesystem::path& kestPaint, int workers) {
    TempDir out;
    std::vector<std::string> args = {"simulate",
                                     "--levels",
                                     "1-10",
                                     "--runs",
                                     "20",
                                     "--jobs",
                                     std::to_string(workers),
                                     "--out",
                                     (out.path / "study").string(),
                                     "--worker-executable",
                                     kestPaint.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const auto start = std::chrono::steady_clock::now();
    kest::RunSimulate(static_cast<int>(argv.size()), argv.data());
    Study s;
    s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<kest::RunRow> rows;
    std::string error;
    if (!kest::ReadCsvRows(out.path / "study" / "results.csv", rows, error, /*header=*/true)) return s;
    for (const kest::RunRow& r : rows) s.gameSeconds += r.gameSeconds;
    s.runs = rows.size();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kest::Log::SetStderrLevel(kest::LogLevel::Error);
    const double one = reporter.counters["BM_OneWorker"]["game_s_per_wall_s"];
    std::printf("\none worker, levels 1-10 with boot and level load: %.0fx real time (goal >= %.0fx): %s\n",
                one, kOneWorkerGoal, one >= kOneWorkerGoal ? "goal met" : "goal NOT met");

    std::error_code ec;
    const std::filesystem::path kestPaint =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "kest-paint";
    if (ec || !std::filesystem::exists(kestPaint)) {
        std::printf("all workers: no kest-paint beside this program, so no study was run\n");
        return 0;
    }
    const int cores = kest::UsableCores();
    const Study all = RunStudy(kestPaint, cores);
    const double rate = all.wallSeconds > 0 ? all.gameSeconds / all.wallSeconds : 0;
    const double perWorker = rate / cores;
    const double scaling = one > 0 ? rate / (cores * one) : 0;
    std::printf(
        "all workers, %d cores of the affinity mask, a %zu-run study: %.0f game seconds per wall second "
        "in %.1f s, %.0fx real time per worker\n",
        cores, all.runs, rate, all.wallSeconds, perWorker);
    std::printf("  all workers / (%d x one worker) = %.2f (goal >= %.2f): %s\n", cores, scaling, kScalingGoal,
                scaling >= kScalingGoal ? "goal met" : "goal NOT met");
    benchmark::Shutdown();
    return 0;
}
