// Throughput of the balance simulator: game seconds simulated per wall second, for one worker and for
// all the workers a machine runs at once. One worker plays whole levels headless exactly as a
// simulator worker does (PlayTrial: boot, level, start, bot, until the decision); the figure is the
// game time played over the wall time it took. All workers: one child process per core, each playing
// the same set of trials, timed together from the parent.
// Goal: at least 100x real time per worker.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "MedianReporter.h"
#include "../tests/TempDir.h"
#include "app/LevelTrial.h"
#include "runtime/core/Log.h"

namespace {

constexpr int kLevels[] = {1, 5, 9};

// Plays one trial of each listed level; answers the game seconds played.
double PlaySet(uint64_t seed) {
    double gameSeconds = 0;
    for (int level : kLevels) {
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
BENCHMARK(BM_OneWorker)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

// Every core plays the same set at once; the parent times them all. Answers game seconds per wall second.
double AllWorkers(int workers) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    int pipes[2];
    if (pipe(pipes) != 0) return 0;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            const double game = PlaySet(100 + static_cast<uint64_t>(w));
            [[maybe_unused]] const ssize_t n = write(pipes[1], &game, sizeof game);
            _exit(0);
        }
        children.push_back(pid);
    }
    close(pipes[1]);
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double total = 0, game = 0;
    while (read(pipes[0], &game, sizeof game) == sizeof game) total += game;
    close(pipes[0]);
    return wall > 0 ? total / wall : 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kest::Log::SetStderrLevel(kest::LogLevel::Error);
    const double one = reporter.counters["BM_OneWorker"]["game_s_per_wall_s"];
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const double all = AllWorkers(cores);
    std::printf("simulator throughput: one worker %.0fx real time (goal >= 100x: %s); %d workers together "
                "%.0f game seconds per wall second (%.0fx per worker)\n",
                one, one >= 100 ? "met" : "MISSED", cores, all, all / cores);
    benchmark::Shutdown();
    return 0;
}
