// Per-frame dispatch: the runtime's cost of calling Update on 10,000 active behaviours with an empty
// body, beside a plain loop of virtual calls over the same objects. Goal: at most 2x the plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "MedianReporter.h"

#include "runtime/core/Runtime.h"

namespace {
constexpr int kBehaviours = 10000;

struct Empty : kest::Component {
    void Update() override { benchmark::ClobberMemory(); }
};

struct World {
    kest::Runtime rt;
    std::vector<kest::Component*> plain;
    World() {
        for (int i = 0; i < kBehaviours; ++i) plain.push_back(&rt.CreateObject("o").AddComponent<Empty>());
        rt.Step();  // Start everything so the update list is full
    }
};

World& TheWorld() {
    static World w;
    return w;
}

double runtimeNs = 0, plainNs = 0;

void BM_RuntimeUpdatePass(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) w.rt.UpdatePassOnly();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state)
        for (kest::Component* c : w.plain) c->Update();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

BENCHMARK(BM_RuntimeUpdatePass);
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The median of the repetitions (or the one run), never an aggregate such as the deviation.
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    runtimeNs = reporter.medianMicros["BM_RuntimeUpdatePass"] / kBehaviours;
    plainNs = reporter.medianMicros["BM_PlainVirtualLoop"] / kBehaviours;
    if (plainNs > 0 && runtimeNs > 0)
        std::printf("per behaviour: runtime %.2f ns, plain virtual loop %.2f ns, ratio %.2fx (goal <= 2x)\n",
                    runtimeNs, plainNs, runtimeNs / plainNs);
    benchmark::Shutdown();
    return 0;
}
