// Cost of one TweenService::Update per running float tween: 1,000 endless linear tweens, each
// writing a plain float, stepped once per iteration. Goal: at most 50 ns per tween.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "MedianReporter.h"
#include "runtime/tween/TweenService.h"

namespace {

constexpr int TweenCount = 1000;
constexpr double GoalNanosecondsPerTween = 50.0;

void BM_TweenStep(benchmark::State& state) {
    kest::TweenService tweens;
    std::vector<float> values(TweenCount, 0.0f);
    for (int i = 0; i < TweenCount; ++i) {
        float* v = &values[i];
        tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f + static_cast<float>(i), 1.0f)
            .SetLoops(-1, kest::LoopType::Yoyo)
            .SetEase(kest::Ease::InOutQuad);
    }
    tweens.Update(0.001f, 0.001f);  // read every start value outside the timed loop
    for (auto _ : state) {
        tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TweenCount);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * TweenCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStep);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Reported beside the goal in plain words as well as in the table: the median of the
    // repetitions (or the one run), never an aggregate such as the deviation.
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const auto it = reporter.medianMicros.find("BM_TweenStep"); it != reporter.medianMicros.end()) {
        const double perTween = it->second / TweenCount;  // time unit is ns
        std::printf("tween step: %.1f ns per tween (goal: at most %.0f ns) -> %s\n", perTween, GoalNanosecondsPerTween,
                    perTween <= GoalNanosecondsPerTween ? "met" : "MISSED");
    }
    return 0;
}
