// What recording a run costs: one whole headless game frame (level 1 in play, the bot driving the
// input) without and with the recorder (the input copied, the state hashed every 60th frame), and one
// state hash on its own, all from the same seed and the same 5 s of play. Then a 10-minute bot run is
// recorded headless and the replay file's size printed.
// Goals: recording costs at most 2% of a headless frame; a 10-minute replay is at most 200 KB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "MedianReporter.h"
#include "app/Host.h"
#include "app/Replay.h"
#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintBot.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Log.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"

namespace {

constexpr int WarmFrames = 300;

std::filesystem::path TempFolder(const char* what) {
    std::random_device rd;
    return std::filesystem::temp_directory_path() / kest::Str("kest-bench-", what, "-", rd(), rd());
}

struct Game {
    std::filesystem::path dataDir = TempFolder("data");
    std::unique_ptr<kest::RecordSession> session;
    std::unique_ptr<kest::Engine> rt;
    explicit Game(bool record) {
        kest::AppOptions ao;
        ao.dataDir = dataDir;
        ao.seed = 99;
        if (record) session = std::make_unique<kest::RecordSession>(ao, dataDir / "bench.rpl");
        kest::RuntimeOptions o;
        o.seed = 99;
        o.dataDir = dataDir;
        std::filesystem::create_directories(dataDir);
        rt = std::make_unique<kest::Engine>(o);
        kest::SystemBackends backends;
        backends.input = PaintBot::MakeSource(99);
        if (session) backends.input = session->Input(std::move(backends.input));
        kest::InstallRuntimeSystems(*rt, std::move(backends));
        rt->LoadBuildList();
        KestTemplate::ResetAccessors();
        // The game scene names template and game components: both lists first, as the app does.
        rt->RegisterTypes(&RegisterTemplateTypes);
        rt->RegisterTypes(&RegisterGameTypes);
        if (!KestTemplate::Initialize() || !rt->LoadSceneNow(0)) std::abort();
        KestTemplateSetup::Setup();
        if (session) session->Booted(*rt);
        rt->FindComponent<LevelManager>()->currentLevel = 1;
        rt->Step();
        Level::instance->OnGameStarted();
        rt->RunFrames(WarmFrames);
    }
    ~Game() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

void PlainFrame(benchmark::State& state) {
    Game game(false);
    for (auto _ : state) game.rt->Step();
}

void RecordedFrame(benchmark::State& state) {
    Game game(true);
    for (auto _ : state) game.rt->Step();
}

void StateHash(benchmark::State& state) {
    Game game(false);
    kest::StateHasher hasher;
    kest::AddGameHashParts(hasher, *game.rt);
    for (auto _ : state) benchmark::DoNotOptimize(hasher.Compute());
}

BENCHMARK(PlainFrame)
    ->Iterations(1800)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RecordedFrame)
    ->Iterations(1800)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(StateHash)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMicrosecond);

// Records 10 minutes of bot play headless and answers the replay file's size in bytes.
uintmax_t TenMinuteReplayBytes() {
    const std::filesystem::path folder = TempFolder("ten");
    kest::AppOptions o;
    o.headless = true;
    o.bot = true;
    o.frames = 60 * 60 * 10;
    o.dataDir = folder / "data";
    kest::RecordSession session(o, folder / "ten.rpl");
    if (kest::RunHeadless(o, &session) != 0) return 0;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(folder / "ten.rpl", ec);
    std::printf("  (%lld input events, %zu state hashes)\n",
                static_cast<long long>(session.Data().events.size()), session.Data().hashes.size());
    std::filesystem::remove_all(folder, ec);
    return ec ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double plain = reporter.medianMicros["PlainFrame"];
    const double recorded = reporter.medianMicros["RecordedFrame"];
    const double hash = reporter.medianMicros["StateHash"];
    if (plain > 0 && recorded > 0 && hash > 0) {
        // The hash runs once every 60 frames; the input copy is a few events a frame.
        const double hashShare = hash / 60.0 / plain;
        std::printf("\nLevel 1 in play, bot input (median of 5 x 1800 frames):\n");
        std::printf("  plain frame          %8.1f us\n", plain);
        std::printf("  recorded frame       %8.1f us  (ratio %.3f; frame noise is of the same order)\n",
                    recorded, recorded / plain);
        std::printf("  one state hash       %8.1f us  = %.2f%% of a frame per frame (goal: at most 2%%)\n",
                    hash, 100 * hashShare);
        std::printf("  %s\n", hashShare <= 0.02 && recorded / plain <= 1.02 ? "goal met" : "goal NOT met");
    }
    const uintmax_t bytes = TenMinuteReplayBytes();
    std::printf("10-minute bot replay: %ju bytes = %.1f KB (goal: at most 200 KB): %s\n", bytes,
                bytes / 1024.0, bytes > 0 && bytes <= 200 * 1024 ? "goal met" : "goal NOT met");
    return 0;
}
