// The balance simulator on a loopback Dask cluster against the same study run locally: a 2,000-run
// study (levels 1-10, 200 runs each, the bot) with `--jobs N` local workers, and on a scheduler with N
// single-threaded worker processes on 127.0.0.1 (`--cluster`), N = the cores of this process's CPU
// affinity mask (run under `taskset -c ...` to choose them) or KEST_BENCH_WORKERS. It prints both wall
// times and their ratio, and checks that both gave the same rows. Goal: the cluster takes at most
// 1.1 times the local wall time. Needs Debian's python3-distributed (scripts/setup installs it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/LoopbackCluster.h"
#include "../tests/TempDir.h"
#include "app/Simulator.h"
#include "runtime/core/Log.h"

namespace {

namespace fs = std::filesystem;
constexpr double kGoal = 1.1;

int Workers() {
    const char* given = std::getenv("KEST_BENCH_WORKERS");
    return given && std::atoi(given) > 0 ? std::atoi(given) : kest::UsableCores();
}

fs::path KestPaint() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "kest-paint";
}

std::string Rows(const fs::path& study) {
    std::ifstream in(study / "results.csv");
    return {std::istreambuf_iterator<char>(in), {}};
}

// One study into `out`, locally with `jobs` workers or on the cluster at `address`; its wall seconds.
double Study(const fs::path& out, int jobs, const std::string& address) {
    std::vector<std::string> args = {"simulate",
                                     "--levels",
                                     "1-10",
                                     "--runs",
                                     "200",
                                     "--seed",
                                     "1",
                                     "--out",
                                     out.string(),
                                     "--worker-executable",
                                     KestPaint().string()};
    if (address.empty()) {
        args.insert(args.end(), {"--jobs", std::to_string(jobs)});
    } else {
        args.insert(args.end(), {"--cluster", address});
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const auto start = std::chrono::steady_clock::now();
    kest::RunSimulate(static_cast<int>(argv.size()), argv.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TempDir studies;
double localSeconds = 0, clusterSeconds = 0;

void BM_Local(benchmark::State& state) {
    for (auto _ : state) localSeconds = Study(studies.path / "local", Workers(), "");
    state.counters["wall_s"] = localSeconds;
}
BENCHMARK(BM_Local)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_Cluster(benchmark::State& state) {
    loopback::LoopbackCluster cluster(Workers());
    // A study submitted before the workers are up would count their start-up against the cluster.
    if (!cluster.WaitForWorkers(Workers())) state.SkipWithError("the workers did not join the scheduler");
    for (auto _ : state) clusterSeconds = Study(studies.path / "cluster", 0, cluster.address);
    state.counters["wall_s"] = clusterSeconds;
}
BENCHMARK(BM_Cluster)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    kest::Log::SetStderrLevel(kest::LogLevel::Error);
    if (!loopback::DaskInstalled() || !fs::exists(KestPaint())) {
        std::printf(
            "cluster study: needs /usr/bin/dask-scheduler, dask-worker and kest-paint beside this program\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double ratio = localSeconds > 0 ? clusterSeconds / localSeconds : 0;
    const bool same = Rows(studies.path / "local") == Rows(studies.path / "cluster");
    std::printf(
        "\n2,000-run study, %d workers: local --jobs %d %.1f s, loopback cluster of %d workers %.1f s\n",
        Workers(), Workers(), localSeconds, Workers(), clusterSeconds);
    std::printf("  cluster / local = %.2f (goal <= %.2f): %s; rows %s\n", ratio, kGoal,
                ratio > 0 && ratio <= kGoal ? "goal met" : "goal NOT met", same ? "identical" : "DIFFER");
    benchmark::Shutdown();
    return 0;
}
