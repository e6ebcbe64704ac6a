// Steady state of the animation job runners: 1,000 running jobs stepped once per frame by the
// animation module, each job ending after a short random time and starting its successor from inside
// its step (so the pool is exercised every frame, as UI fades and delayed deactivations do), plus
// 1,000 delayed activations of scene objects. Goals: no allocation once warmed up, and at most 50 ns
// per job per frame (the delayed activations' targets are parked under an inactive parent, see
// Scenario). With the template's delayed-call service in the build it also runs 1,000
// repeating delayed calls and counts their allocations.
//
// Allocations are counted by replacing the global operator new of this program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "CountingAllocator.h"
#include "base/DelayManager.h"
#include "root/KestTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "ui/AnimationModule.h"
#include "ui/AnimationSystem.h"
#include "ui/ObjectSetActiveDelayedJob.h"

namespace {
using bench::allocations;
}

namespace {

using namespace KestTemplateNamespace;

constexpr int JobCount = 1000;
constexpr double GoalNanosecondsPerJob = 50.0;
constexpr float FrameSeconds = 1.0f / 60.0f;

// A value fade on a plain float that starts the next fade of the same slot when it ends.
struct RelayFadeJob : IAnimationJob {
    float* value = nullptr;
    float from = 0, to = 0, speed = 0, t = 0;
    static void Start(float* v, float to, float duration) {
        RelayFadeJob& job = AnimationSystem<RelayFadeJob>::NewAnimation();
        job.value = v;
        job.from = *v;
        job.to = to;
        job.speed = 1 / duration;
        job.t = 0;
    }
    bool Execute(float dt) override {
        t += speed * dt;
        if (t < 1) {
            *value = from + t * (to - from);
            return true;
        }
        *value = to;
        Start(value, 1 - to, 0.1f + 0.4f * static_cast<float>(reinterpret_cast<uintptr_t>(value) % 7) / 7);
        return false;
    }
    bool CheckAnimatedObject(const kest::Object*) const override { return false; }
    bool IsValid() const override { return value != nullptr; }
    void Clear() override { value = nullptr; }
};

struct Scenario {
    kest::Engine rt;
    AnimationModule* module = nullptr;
    std::vector<float> values = std::vector<float>(JobCount, 0.0f);
    std::vector<kest::SceneObject*> objects;
    size_t next = 0;  // rotates which objects get the new jobs

    Scenario() {
        auto& obj = rt.CreateObject("Animation");
        module = &obj.AddComponent<AnimationModule>();
        KestTemplate::Animation = kest::Ref<AnimationModule>(module);
        for (int i = 0; i < JobCount; ++i)
            RelayFadeJob::Start(&values[static_cast<size_t>(i)], 1, 0.1f + 0.0004f * i);
        // The targets sit under an inactive parent: switching such an object only flips its own flag,
        // so what is measured is the runner and the job, not the runtime's activation walk (which
        // snapshots the subtree into fresh vectors on every real activation or deactivation).
        auto& parked = rt.CreateObject("parked");
        parked.SetActive(false);
        for (int i = 0; i < JobCount; ++i)
            objects.push_back(&rt.CreateObject("target", &parked.GetTransform()));
    }
    ~Scenario() { KestTemplate::Animation.Reset(); }

    // Relay fades only: the job system's own cost.
    void FadeFrame() {
        rt.time.unscaledDeltaTime = FrameSeconds;
        module->Update();
    }
    // Keeps 1,000 delayed activations running: each frame tops them up to JobCount.
    void ActivationFrame() {
        auto* runner = AnimationSystem<ObjectSetActiveDelayedJob>::Instance();
        const size_t running = runner ? runner->RunningCount() : 0;
        for (size_t i = running; i < static_cast<size_t>(JobCount); ++i) {
            kest::SceneObject& o = *objects[(i + next++) % objects.size()];
            ObjectSetActiveDelayedJob::Start(o, !o.ActiveSelf(), 0.05f + 0.0002f * static_cast<float>(i));
        }
        rt.time.unscaledDeltaTime = FrameSeconds;
        module->Update();
    }
};

void BM_RelayFadeJobs(benchmark::State& state) {
    Scenario s;
    for (int i = 0; i < 120; ++i) s.FadeFrame();
    for (auto _ : state) {
        s.FadeFrame();
        benchmark::DoNotOptimize(s.values.data());
    }
    state.SetItemsProcessed(state.iterations() * JobCount);
}
BENCHMARK(BM_RelayFadeJobs);

struct Figure {
    double nsPerJob;
    double allocationsPerFrame;
};

template <typename Step>
Figure Measure(Step step, int warmFrames, int frames) {
    for (int i = 0; i < warmFrames; ++i) step();
    const long long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) step();
    const auto end = std::chrono::steady_clock::now();
    const long long after = allocations.load();
    const double ns = std::chrono::duration<double, std::nano>(end - start).count();
    return {ns / frames / JobCount, static_cast<double>(after - before) / frames};
}

void PrintGoals() {
    std::printf("\n%-44s %14s   %s\n", "figure", "measured", "goal");
    auto line = [](const char* what, double value, const char* unit, double goal, bool atMost) {
        const bool met = atMost ? value <= goal : value == goal;
        std::printf("%-44s %10.2f %-3s   %s %.0f %s -> %s\n", what, value, unit,
                    atMost ? "at most" : "exactly", goal, unit, met ? "met" : "MISSED");
    };
    {
        Scenario s;
        const Figure f = Measure([&] { s.FadeFrame(); }, 240, 2000);
        line("1,000 relay fade jobs: time per job-frame", f.nsPerJob, "ns", GoalNanosecondsPerJob, true);
        line("1,000 relay fade jobs: allocations per frame", f.allocationsPerFrame, "", 0, false);
    }
    {
        Scenario s;
        const Figure f = Measure([&] { s.ActivationFrame(); }, 240, 2000);
        line("1,000 delayed activations: time per job-frame", f.nsPerJob, "ns", GoalNanosecondsPerJob, true);
        line("1,000 delayed activations: allocations per frame", f.allocationsPerFrame, "", 0, false);
    }
    {
        kest::Engine rt;
        int calls = 0;
        for (int i = 0; i < JobCount; ++i)
            DelayManager::WaitAndInvoke([&calls] { ++calls; }, 0.05f + 0.0002f * static_cast<float>(i), true,
                                        -1);
        const Figure f = Measure([&] { rt.Step(); }, 240, 600);
        line("1,000 repeating delayed calls: time per call-frame", f.nsPerJob, "ns", GoalNanosecondsPerJob,
             true);
        line("1,000 repeating delayed calls: allocations per frame", f.allocationsPerFrame, "", 0, false);
        benchmark::DoNotOptimize(calls);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
