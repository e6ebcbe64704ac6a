// Opens the shipped shop menu (the template root's ShopModule with its authored menu) on a catalogue
// of one tab with 100 items (the default item and 99 for sale) and measures OnShopOpening, the show
// hook that fills the grid. Goals: at most 2 ms for the first opening, which makes the 100 cells; at
// most 0.2 ms for every later opening, which refills them; no allocation in a later opening.
// Closing (OnShopClosing, which saves the record) runs between openings and is not measured.
// Allocations are counted by replacing the global operator new of this program.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/render/Texture.h"
#include "shop/ShopModule.h"

namespace {
using bench::allocations;
}

namespace {

using namespace KestTemplateNamespace;
constexpr int ItemCount = 100;
constexpr double GoalFirstMs = 2.0;
constexpr double GoalLaterMs = 0.2;

// A fresh data folder for each scenario, removed with it.
struct DataFolder {
    std::filesystem::path path;
    DataFolder() {
        char pattern[] = "/tmp/kest-bench-shop-XXXXXX";
        if (::mkdtemp(pattern)) path = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

struct Scenario {
    DataFolder data;
    std::unique_ptr<kest::Engine> rt;
    ShopModule* shop = nullptr;
    std::vector<std::unique_ptr<CustomizationItem>> items;
    ShopConfiguration config;

    Scenario() {
        kest::RuntimeOptions options;
        options.dataDir = data.path;
        rt = std::make_unique<kest::Engine>(options);
        kest::InstallRuntimeSystems(*rt);
        rt->RegisterTypes(&RegisterTemplateTypes);
        KestTemplate::ResetAccessors();
        KestTemplate::Initialize();
        KestTemplateSetup::Setup();  // the shipped configurations: the ads module answers without complaint
        shop = KestTemplate::Shop.Get();
        ShopConfiguration::TabHolder tab;
        tab.Category = "Hat";
        const kest::Ref<kest::Sprite> icon(rt->Resources().Load<kest::Sprite>("sprites/icons/hat_top"));
        for (int i = 0; i < ItemCount; ++i) {
            items.push_back(std::make_unique<CustomizationItem>());
            items.back()->m_ID = "hat" + std::to_string(i);
            items.back()->m_Price = i == 0 ? 0 : 100 + 10 * i;
            items.back()->m_Icon = icon;
            if (i == 0)
                tab.DefaultItem = kest::Ref<CustomizationItem>(items.back().get());
            else
                tab.Items.emplace_back(items.back().get());
        }
        config.m_tabs.push_back(std::move(tab));
        shop->SetConfiguration(kest::Ref<ShopConfiguration>(&config));
        rt->Step();
    }
    ~Scenario() {
        rt.reset();
        KestTemplate::ResetAccessors();
    }
};

struct Figure {
    double ms = 0;
    long long allocations = 0;
};

Figure Open(Scenario& s) {
    const long long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    s.shop->OnShopOpening();
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), allocations.load() - before};
}

void Close(Scenario& s) {
    s.shop->OnShopClosing();
    s.rt->Step();
}

void BM_LaterShopOpening(benchmark::State& state) {
    Scenario s;
    Open(s);
    Close(s);
    for (auto _ : state) {
        const Figure f = Open(s);
        state.SetIterationTime(f.ms / 1e3);
        Close(s);
    }
    state.counters["cells"] = static_cast<double>(s.shop->ShopItems().size());
}
BENCHMARK(BM_LaterShopOpening)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

void PrintGoals() {
    Scenario s;
    const Figure first = Open(s);
    Close(s);
    Figure later;
    constexpr int Openings = 20;
    for (int i = 0; i < Openings; ++i) {
        const Figure f = Open(s);
        later.ms += f.ms / Openings;
        later.allocations += f.allocations;
        Close(s);
    }
    std::printf("\nshop with %d items (%zu cells)\n", ItemCount, s.shop->ShopItems().size());
    std::printf("%-44s %10s   %s\n", "figure", "measured", "goal");
    std::printf("%-44s %7.3f ms   at most %.1f ms -> %s\n", "first opening (makes the cells)", first.ms,
                GoalFirstMs, first.ms <= GoalFirstMs ? "met" : "MISSED");
    std::printf("%-44s %10lld   (not a goal)\n", "allocations in the first opening", first.allocations);
    std::printf("%-44s %7.3f ms   at most %.1f ms -> %s\n", "later opening, mean of 20", later.ms,
                GoalLaterMs, later.ms <= GoalLaterMs ? "met" : "MISSED");
    std::printf("%-44s %10lld   exactly 0 -> %s\n", "allocations in the 20 later openings", later.allocations,
                later.allocations == 0 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
