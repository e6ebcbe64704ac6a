// The cost of one whole headless game frame (both blobs with their brushes, the level's bars, the
// template's modules, the UI layout, tweens and animation jobs, the bot driving the player's input),
// set against the physics steps that frame really contains: the physics layer times its own steps,
// so the frame's own work (everything but the steps) is measured in the same frames. A resting-world
// step is printed for reference only (thrown blobs cost more to step than resting ones).
// Also counted, by replacing the global allocator: heap allocations per steady frame (median over
// many frames, with and without the bot), and the cost and allocations of a frame in which a blob
// respawns. Every game starts from the same seed and plays the same 5 s of level 1 before measuring.
// Goals: the frame costs at most 1.10 times the physics steps inside it; no allocation in a steady
// frame; a respawn frame takes at most 1 ms.
// --trace_allocations[=N] prints the call stack of every allocation of one (or N) steady frames, with
// the bot, to stderr; --trace_respawn those of one respawn frame.
#include <benchmark/benchmark.h>

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintBot.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/physics/BulletMemory.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/RenderSystem.h"

// ---- counting allocator ----------------------------------------------------------------------------
// Every operator new bumps a counter; frees are not counted. Bullet's blocks come from the physics
// layer's pool, which takes its chunks (and blocks too large to pool) through operator new, so they
// are counted too. While tracing, each allocation also prints its call stack (backtrace writes
// straight to the descriptor).

namespace {
std::atomic<uint64_t> newCalls{0};
std::atomic<bool> tracing{false};
thread_local bool inTrace = false;

void Trace(const char* what, size_t size) {
    if (!tracing.load(std::memory_order_relaxed) || inTrace) return;
    inTrace = true;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "---- %s of %zu bytes\n", what, size);
    if (n > 0) fwrite(line, 1, static_cast<size_t>(n), stderr);
    void* frames[24];
    const int depth = backtrace(frames, 24);
    backtrace_symbols_fd(frames, depth, 2);
    inTrace = false;
}

void* Counted(size_t size) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    Trace("new", size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* CountedAligned(size_t size, std::align_val_t align) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    Trace("aligned new", size);
    const size_t a = std::max(static_cast<size_t>(align), sizeof(void*));
    if (void* p = std::aligned_alloc(a, (std::max<size_t>(size, 1) + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

uint64_t Allocations() { return newCalls.load(std::memory_order_relaxed); }
}  // namespace

void* operator new(size_t size) { return Counted(size); }
void* operator new[](size_t size) { return Counted(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void* operator new(size_t size, std::align_val_t a) { return CountedAligned(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return CountedAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int WarmFrames = 300;
constexpr int CountedFrames = 600;
constexpr int RespawnFrames = 40;

struct Game {
    std::unique_ptr<kest::Engine> rt;
    explicit Game(bool bot = true) {
        kest::RuntimeOptions o;
        o.seed = 99;
        rt = std::make_unique<kest::Engine>(o);
        kest::SystemBackends backends;
        if (bot) backends.input = PaintBot::MakeSource(99);
        kest::InstallRuntimeSystems(*rt, std::move(backends));
        // As the headless host runs it: nothing watches, so nothing is drawn.
        rt->GetSystem<kest::RenderSystem>()->SetDrawsNothing(true);
        rt->LoadBuildList();
        KestTemplate::ResetAccessors();
        rt->RegisterTypes(&RegisterTemplateTypes);
        rt->RegisterTypes(&RegisterGameTypes);
        if (!KestTemplate::Initialize() || !rt->LoadSceneNow(0)) std::abort();
        KestTemplateSetup::Setup();
        rt->FindComponent<LevelManager>()->currentLevel = 1;
        rt->Step();
        // Started directly, as the level flow's start would, so both blobs are thrown.
        Level::instance->OnGameStarted();
        rt->RunFrames(WarmFrames);
    }
    kest::PhysicsWorld& Physics() const { return *rt->GetSystem<kest::PhysicsWorld>(); }
};

void WholeFrame(benchmark::State& state) {
    Game game;
    const kest::PhysicsWorld& physics = game.Physics();
    const double seconds0 = physics.StepSeconds();
    const int64_t steps0 = physics.StepCount();
    for (auto _ : state) game.rt->Step();
    const double frames = static_cast<double>(state.iterations());
    state.counters["physics_us"] = (physics.StepSeconds() - seconds0) * 1e6 / frames;
    state.counters["steps"] = static_cast<double>(physics.StepCount() - steps0) / frames;
}

void PhysicsStepOnly(benchmark::State& state) {
    Game game;
    kest::PhysicsWorld& world = game.Physics();
    for (auto _ : state) world.PhysicsStep(0.02f);
}

// The player's blob is taken off and a fresh copy spawned from its template, as when it fell into a
// hole, and the frame that builds it is run.
void RespawnFrame(benchmark::State& state) {
    Game game;
    uint64_t allocations = 0;
    const int64_t cached0 = game.Physics().BlobsBuiltFromCache();
    const int64_t copied0 = game.Physics().BlobTreesCopied();
    const double physics0 = game.Physics().StepSeconds();
    double spawnSeconds = 0;
    for (auto _ : state) {
        PlayerControllerSoftbody* player = Level::instance->player.As<PlayerControllerSoftbody>().Get();
        if (!player) {
            state.SkipWithError("no player blob to respawn");
            break;
        }
        const uint64_t before = Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        player->ReSpawn();
        spawnSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game.rt->Step();
        allocations += Allocations() - before;
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["spawn_us"] = spawnSeconds * 1e6 / n;  // instantiating the copy and destroying the old one
    state.counters["physics_us"] = (game.Physics().StepSeconds() - physics0) * 1e6 / n;
    state.counters["cached_blobs"] = static_cast<double>(game.Physics().BlobsBuiltFromCache() - cached0) /
                                     static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["copied_trees"] = static_cast<double>(game.Physics().BlobTreesCopied() - copied0) /
                                     static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

BENCHMARK(WholeFrame)->Iterations(1500)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsStepOnly)->Iterations(1500)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(RespawnFrame)->Iterations(RespawnFrames)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Allocations in each of `frames` steady frames: the median, the largest and the mean.
struct AllocationFigures {
    uint64_t median = 0, most = 0;
    double mean = 0;
    double bulletBlocks = 0;  // blocks Bullet took from its pool per frame, recycled, not from the heap
};

AllocationFigures CountFrames(bool bot, int frames) {
    Game game(bot);
    std::vector<uint64_t> counts;
    counts.reserve(static_cast<size_t>(frames));
    const uint64_t served0 = kest::detail::GetBulletMemoryStats().served;
    for (int i = 0; i < frames; ++i) {
        const uint64_t before = Allocations();
        game.rt->Step();
        counts.push_back(Allocations() - before);
    }
    AllocationFigures f;
    f.bulletBlocks = static_cast<double>(kest::detail::GetBulletMemoryStats().served - served0) / frames;
    for (uint64_t c : counts) f.mean += static_cast<double>(c) / frames;
    std::sort(counts.begin(), counts.end());
    f.median = counts[counts.size() / 2];
    f.most = counts.back();
    return f;
}

void TraceFrames(int frames) {
    Game game(true);
    game.rt->RunFrames(30);
    const uint64_t before = Allocations();
    tracing = true;
    game.rt->RunFrames(frames);
    tracing = false;
    std::fprintf(stderr, "==== %llu allocations in %d traced frames\n", static_cast<unsigned long long>(Allocations() - before), frames);
}

void TraceRespawn() {
    Game game(true);
    game.rt->RunFrames(30);
    PlayerControllerSoftbody* player = Level::instance->player.As<PlayerControllerSoftbody>().Get();
    if (!player) return;
    const uint64_t before = Allocations();
    tracing = true;
    player->ReSpawn();
    game.rt->Step();
    tracing = false;
    std::fprintf(stderr, "==== %llu allocations in the traced respawn frame\n", static_cast<unsigned long long>(Allocations() - before));
}

double Median(const MedianReporter& r, const char* name) {
    const auto it = r.medianMicros.find(name);
    return it == r.medianMicros.end() ? 0 : it->second;
}

}  // namespace

int main(int argc, char** argv) {
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--trace_allocations", 19) == 0) {
            const int frames = argv[i][19] == '=' ? std::max(1, std::atoi(argv[i] + 20)) : 1;
            TraceFrames(frames);
            return 0;
        } else if (std::strcmp(argv[i], "--trace_respawn") == 0) {
            TraceRespawn();
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double frame = Median(reporter, "WholeFrame");
    const double physics = reporter.counters["WholeFrame"]["physics_us"];
    const double steps = reporter.counters["WholeFrame"]["steps"];
    const double resting = Median(reporter, "PhysicsStepOnly");
    const double respawn = Median(reporter, "RespawnFrame");
    if (frame > 0 && physics > 0) {
        std::printf("\nLevel 1 in play, two 128-node blobs (median of 5 x 1500 frames):\n");
        std::printf("  whole game frame              %8.1f us\n", frame);
        std::printf("  physics steps inside it       %8.1f us  (%.3f steps per frame)\n", physics, steps);
        std::printf("  the frame's own work          %8.1f us\n", frame - physics);
        std::printf("  ratio frame / its physics     %8.3f  (goal: at most 1.100) %s\n", frame / physics,
                    frame / physics <= 1.10 ? "goal met" : "goal NOT met");
        if (resting > 0) std::printf("  a resting world's step        %8.1f us  (reference)\n", resting);
    }
    if (respawn > 0) {
        auto& r = reporter.counters["RespawnFrame"];
        std::printf("  respawn frame                 %8.1f us  (goal: at most 1000 us) %s\n", respawn,
                    respawn <= 1000 ? "goal met" : "goal NOT met");
        std::printf("    %.0f allocations; %.0f%% of blobs from the shape cache, %.0f%% with copied collision trees;"
                    " copy made and old one destroyed in %.1f us; physics steps %.1f us\n",
                    r["allocations"], 100 * r["cached_blobs"], 100 * r["copied_trees"], r["spawn_us"], r["physics_us"]);
    }
    const AllocationFigures withBot = CountFrames(true, CountedFrames);
    const AllocationFigures withoutBot = CountFrames(false, CountedFrames);
    std::printf("\nHeap allocations per steady frame (%d frames; goal: 0):\n", CountedFrames);
    std::printf("  with the bot      median %4llu, mean %6.1f, most %4llu\n", static_cast<unsigned long long>(withBot.median),
                withBot.mean, static_cast<unsigned long long>(withBot.most));
    std::printf("  without the bot   median %4llu, mean %6.1f, most %4llu\n", static_cast<unsigned long long>(withoutBot.median),
                withoutBot.mean, static_cast<unsigned long long>(withoutBot.most));
    if (kest::detail::GetBulletMemoryStats().installed)
        std::printf("  Bullet blocks recycled by the physics layer's pool: %.1f per frame (not heap allocations)\n",
                    withBot.bulletBlocks);
    else
        std::printf("  (Bullet's memory pool is not installed in this build: Bullet's own blocks are not counted)\n");
    return 0;
}
