// Shows and hides every menu and HUD element of the shipped UI module ("UI/UIModule") with the
// default duration, running each transition to its end between the calls. Goals: no allocation in a
// show or hide once every element has been through one cycle, and at most 20 us per show or hide.
// Only the Show and Hide calls are timed and counted; the frames that run the transitions are not.
// Allocations are counted by replacing the global operator new of this program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "CountingAllocator.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/UIEventSystem.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "ui/AnimationModule.h"
#include "ui/UIModule.h"
#include "ui/UITypes.h"

namespace {
using bench::allocations;
}

namespace {

using namespace KestTemplateNamespace;
constexpr double GoalMicrosecondsPerCall = 20.0;
constexpr float Toggle = UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;

struct Scenario {
    kest::Engine rt;
    UIModule* ui = nullptr;
    std::vector<UIElementType> types;

    Scenario() {
        rt.AddSystem(std::make_unique<kest::UIEventSystem>());
        kest::Haptics::Install(rt).Initialize(nullptr);
        rt.RegisterTypes(&RegisterTemplateTypes);  // the template's list holds the UI types too
        kest::SceneObject& modules = rt.CreateObject("Modules");
        rt.KeepAlive(modules);
        KestTemplate::Animation = &modules.AddComponent<AnimationModule>();
        KestTemplate::Audio = &modules.AddComponent<AudioModule>();
        KestTemplate::Analytics = &modules.AddComponent<AnalyticsModule>();
        KestTemplate::Ads = &modules.AddComponent<AdsModule>();
        kest::SceneObject* root = rt.Resources().Load<kest::ObjectTemplate>("UI/UIModule")->Instantiate();
        rt.KeepAlive(*root);
        ui = root->GetComponent<UIModule>();
        KestTemplate::UI = ui;
        // The game's variants; the level flow's callbacks are not installed, so no scene fade starts.
        ui->SetLevelCompleteMenuType(UIModule::LevelCompleteMenu::ShowButtons);
        ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::RestartOnly);
        for (UIElementType t : UIElement::UI_HUD_ELEMENTS)
            if (ui->Find(t)) types.push_back(t);
        for (UIElementType t : UIElement::UI_MENUS)
            if (ui->Find(t)) types.push_back(t);
    }
    ~Scenario() {
        KestTemplate::UI.Reset();
        KestTemplate::Animation.Reset();
        KestTemplate::Audio.Reset();
        KestTemplate::Analytics.Reset();
        KestTemplate::Ads.Reset();
    }
    void RunTransition() { rt.RunFrames(40); }  // longer than any show or hide animation
};

struct Figure {
    double microsecondsPerCall = 0;
    long long allocations = 0;
    int calls = 0;
};

// One show and one hide of every element; only the two calls are measured.
Figure Cycle(Scenario& s) {
    Figure f;
    double ns = 0;
    auto timed = [&](auto&& call) {
        const long long before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        f.allocations += allocations.load() - before;
        ns += std::chrono::duration<double, std::nano>(end - start).count();
        ++f.calls;
    };
    for (UIElementType t : s.types) {
        timed([&] { s.ui->Show(t, Toggle, 0, 0); });
        s.RunTransition();
        timed([&] { s.ui->Hide(t, Toggle, 0); });
        s.RunTransition();
    }
    f.microsecondsPerCall = ns / 1000.0 / f.calls;
    return f;
}

void BM_ShowHideEveryElement(benchmark::State& state) {
    Scenario s;
    Cycle(s);
    for (auto _ : state) {
        const Figure f = Cycle(s);
        state.SetIterationTime(f.microsecondsPerCall * f.calls / 1e6);
    }
    state.counters["calls"] = static_cast<double>(2 * s.types.size());
}
BENCHMARK(BM_ShowHideEveryElement)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void PrintGoals() {
    Scenario s;
    const Figure first = Cycle(s);
    Figure later;
    for (int i = 0; i < 10; ++i) {
        const Figure f = Cycle(s);
        later.allocations += f.allocations;
        later.calls += f.calls;
        later.microsecondsPerCall += f.microsecondsPerCall / 10;
    }
    std::printf("\n%zu elements, %d show and hide calls per cycle\n", s.types.size(), first.calls);
    std::printf("%-48s %10s   %s\n", "figure", "measured", "goal");
    std::printf("%-48s %10lld   (not a goal: pools and lists fill)\n", "allocations in the first cycle",
                first.allocations);
    std::printf("%-48s %10lld   exactly 0 -> %s\n", "allocations in the 10 cycles after it", later.allocations,
                later.allocations == 0 ? "met" : "MISSED");
    std::printf("%-48s %8.2f us   at most %.0f us -> %s\n", "time per show or hide", later.microsecondsPerCall,
                GoalMicrosecondsPerCall, later.microsecondsPerCall <= GoalMicrosecondsPerCall ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
