// One headless frame of a runner level in play, with 200 coin pickups and 20 multiplier gates in the
// physics world (beside the track, so the run goes on for the whole measurement), and the
// allocations made by 600 frames of steady play.
// Goals: a frame costs at most 0.5 ms; no allocation in steady state. BeginCounting marks where the
// counted frames start, so a debugger breaking on operator new from there shows who allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "CountingAllocator.h"
#include "MedianReporter.h"
#include "games/runner/RunnerGame.h"
#include "kit/features/PowerUps.h"
#include "kit/runner/RunnerPieces.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/physics/Collider.h"

namespace {
using bench::allocations;
}

namespace {

constexpr int WarmFrames = 240;
constexpr int Pickups = 200;
constexpr int Gates = 20;
constexpr int CountedFrames = 600;
constexpr double GoalMicros = 500;

struct Run {
    std::unique_ptr<kest::Engine> rt;
    Run() {
        kest::RuntimeOptions o;
        o.seed = 7;
        rt = std::make_unique<kest::Engine>(o);
        kest::InstallRuntimeSystems(*rt, {});
        rt->LoadBuildList();
        rt->RegisterTypes(&RegisterRunnerTypes);
        KestTemplate::ResetAccessors();
        if (!KestTemplate::Initialize() || !rt->LoadSceneNow(rt->BuildIndexOf(RunnerFlow::SCENE_NAME)))
            std::abort();
        KestTemplateSetup::Setup();
        rt->Step();
        RunnerLevel* level = RunnerLevel::instance.Get();
        if (!level) std::abort();
        // The authored hazards and finish would end the run: they go, so play lasts.
        for (auto* h : rt->FindComponents<DamageOnCollision>()) h->GetSceneObject().SetActive(false);
        for (auto* e : rt->FindComponents<EndGameOnCollision>()) e->GetSceneObject().SetActive(false);
        kest::Transform* root = &level->GetTransform();
        for (int i = 0; i < Pickups; ++i) {
            auto& coin = rt->CreateObject("Bench Coin", root);
            coin.GetTransform().SetPosition(
                kest::Vec3(i % 2 ? 5.0f : -5.0f, 0.5f, 2.0f + static_cast<float>(i) * 2));
            coin.AddComponent<kest::SphereCollider>().isTrigger = true;
            coin.AddComponent<AddGoldOnCollision>().amount = 1;
        }
        for (int i = 0; i < Gates; ++i) {
            auto& gate = rt->CreateObjectUnderConstruction("Bench Gate", root);
            gate.GetTransform().SetPosition(
                kest::Vec3(i % 2 ? 6.0f : -6.0f, 0.5f, 5.0f + static_cast<float>(i) * 20));
            auto& box = gate.AddComponent<kest::BoxCollider>();
            box.isTrigger = true;
            auto& m = gate.AddComponent<Multiplier>();
            m.operation = MathOperation::Add;
            m.value = 1;
            gate.AddComponent<ApplyMultiplier>().multiplier = &m;
            rt->FinishConstruction(gate);
        }
        RunnerFlow::Instance()->StartLevel();
        rt->RunFrames(WarmFrames);
    }
};

void RunnerFrame(benchmark::State& state) {
    Run run;
    for (auto _ : state) run.rt->Step();
    if (!RunnerLevel::instance || !RunnerLevel::instance->Playing())
        state.SkipWithError("the run ended early");
}

BENCHMARK(RunnerFrame)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A place for a debugger to start looking at allocations from.
__attribute__((noinline)) void BeginCounting() {
    asm volatile("");
}

long long SteadyAllocations() {
    Run run;
    run.rt->RunFrames(CountedFrames);  // reach every pool's working size first
    BeginCounting();
    const long long before = allocations.load();
    run.rt->RunFrames(CountedFrames);
    return allocations.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double frame = reporter.medianMicros["RunnerFrame"];
    const long long allocs = SteadyAllocations();
    std::printf("\nRunner level in play with %d pickups and %d gates (median of 5 x 600 frames):\n", Pickups,
                Gates);
    std::printf("  headless frame       %8.1f us  (goal: at most %.0f us) %s\n", frame, GoalMicros,
                frame <= GoalMicros ? "goal met" : "goal NOT met");
    std::printf("  allocations          %8lld in %d steady frames (goal: 0) %s\n", allocs, CountedFrames,
                allocs == 0 ? "goal met" : "goal NOT met");
    return 0;
}
