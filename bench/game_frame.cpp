// The cost of one whole headless game frame (both blobs with their brushes, the level's bars, the
// template's modules, the UI layout, tweens and animation jobs, the bot driving the player's input)
// next to one bare physics step of the same world, measured in the same run. Both start from the same
// seed and play the same 5 s of level 1 before timing. A 60 Hz frame holds 0.83 physics steps on
// average, so the frame is timed per frame and the step per step.
// Goal: the frame costs at most 1.25 times the physics step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "core/KestTemplate.h"
#include "core/TemplateTypes.h"
#include "game/GameTypes.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/PaintBot.h"
#include "MedianReporter.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/PhysicsWorld.h"

namespace {

constexpr int WarmFrames = 300;

struct Game {
    std::unique_ptr<kest::Engine> rt;
    Game() {
        kest::RuntimeOptions o;
        o.seed = 99;
        rt = std::make_unique<kest::Engine>(o);
        kest::SystemBackends backends;
        backends.input = PaintBot::MakeSource(99);
        kest::InstallRuntimeSystems(*rt, std::move(backends));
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
};

void WholeFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) game.rt->Step();
}

void PhysicsStepOnly(benchmark::State& state) {
    Game game;
    kest::PhysicsWorld& world = *game.rt->GetSystem<kest::PhysicsWorld>();
    for (auto _ : state) world.PhysicsStep(0.02f);
}

BENCHMARK(WholeFrame)->Iterations(1500)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsStepOnly)->Iterations(1500)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double frame = reporter.medianMicros["WholeFrame"];
    const double step = reporter.medianMicros["PhysicsStepOnly"];
    if (frame > 0 && step > 0) {
        std::printf("\nLevel 1 in play, two 128-node blobs (median of 5 x 1500):\n");
        std::printf("  bare physics step    %8.1f us\n", step);
        std::printf("  whole game frame     %8.1f us\n", frame);
        std::printf("  ratio                %8.3f  (goal: at most 1.250)\n", frame / step);
        std::printf("  %s\n", frame / step <= 1.25 ? "goal met" : "goal NOT met");
    }
    return 0;
}
