// Encode and decode of a shop record holding 1,000 unlocked items, the largest save the template is
// expected to meet. Goal: at most 100 us each way. Prints Google Benchmark's table, then each figure
// beside its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "src/persistence/SaveCodec.h"

using namespace KestTemplateNamespace;

namespace {

constexpr double kGoalMicroseconds = 100.0;

ShopSaveData ThousandItemShop() {
    ShopSaveData record;
    record.coins = 5'000'000'000;
    for (int i = 0; i < 1000; ++i) record.unlockedItems.push_back("customization-item-" + std::to_string(i));
    record.equippedItems = {"customization-item-3", "customization-item-500", "customization-item-999"};
    record.nextFreeUnlock = "customization-item-42";
    record.nextFreeUnlockProgress = 3;
    return record;
}

void BM_EncodeShop1000(benchmark::State& state) {
    const ShopSaveData record = ThousandItemShop();
    for (auto _ : state) benchmark::DoNotOptimize(EncodeShop(record));
}
BENCHMARK(BM_EncodeShop1000)->Unit(benchmark::kMicrosecond);

void BM_DecodeShop1000(benchmark::State& state) {
    const std::vector<uint8_t> bytes = EncodeShop(ThousandItemShop());
    for (auto _ : state) {
        DecodeResult<ShopSaveData> decoded = DecodeShop(bytes);
        if (!decoded.Ok()) state.SkipWithError(decoded.error.c_str());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeShop1000)->Unit(benchmark::kMicrosecond);

// Keeps the console table and remembers each run's time per iteration for the summary.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                microseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }
    std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const auto& [name, us] : reporter.microseconds) {
        std::printf("%-24s %8.1f us   goal <= %.0f us   %s\n", name.c_str(), us, kGoalMicroseconds,
                    us <= kGoalMicroseconds ? "met" : "MISSED");
    }
    return 0;
}
