// One UI frame on a canvas of 300 elements: the layout pass plus the hit test of one pointer, as the
// UI event system runs them every frame. Goal: at most 100 us per frame on the development machines,
// measured in an optimised build (-DCMAKE_BUILD_TYPE=Release); an unoptimised build is many times slower.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "MedianReporter.h"

#include "runtime/core/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"

using namespace kest;

namespace {

constexpr double goalMicroseconds = 100;

RectTransform& Place(SceneObject& o, Vec2 pos, Vec2 size) {
    RectTransform& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = Vec2(0);
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

// 20 panels with a canvas group each, holding 7 buttons with a label each: 300 elements in all.
int BuildCanvas(Runtime& rt) {
    SceneObject& root = rt.CreateObject("canvas");
    root.AddComponent<Canvas>();
    int elements = 0;
    for (int p = 0; p < 20; ++p) {
        SceneObject& panel = rt.CreateObject("panel", &root.GetTransform());
        Place(panel, {float(p % 4) * 270, float(p / 4) * 380}, {260, 370});
        panel.AddComponent<CanvasGroup>();
        ++elements;
        for (int b = 0; b < 7; ++b) {
            SceneObject& button = rt.CreateObject("button", &panel.GetTransform());
            Place(button, {10, 10 + float(b) * 50}, {240, 45});
            button.AddComponent<Image>();
            button.AddComponent<Button>();
            SceneObject& label = rt.CreateObject("label", &button.GetTransform());
            Place(label, {5, 5}, {230, 35});
            label.AddComponent<Text>().SetText("BUY");
            elements += 2;
        }
    }
    return elements;
}

void BM_UICanvasFrame(benchmark::State& state) {
    Runtime rt;
    rt.screen.SetSize(1080, 1920);
    UIEventSystem& events = rt.AddSystem(std::make_unique<UIEventSystem>());
    const int elements = BuildCanvas(rt);
    float x = 0;
    for (auto _ : state) {
        x = x > 1080 ? 0 : x + 7;
        events.Feed({0, {x, 900}, false, false, false});
        events.Process();
        benchmark::DoNotOptimize(events.IsPointerOverUIObject(0));
    }
    state.counters["elements"] = elements;
}
BENCHMARK(BM_UICanvasFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The median of the repetitions (or the one run), never an aggregate such as the deviation.
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto it = reporter.medianMicros.find("BM_UICanvasFrame");
    if (it == reporter.medianMicros.end()) return 0;  // filtered out
    const double measuredMicroseconds = it->second;
    std::printf("ui_canvas: layout + hit test of 300 elements: %.1f us per frame (goal <= %.0f us): %s\n",
                measuredMicroseconds, goalMicroseconds,
                measuredMicroseconds <= goalMicroseconds ? "met" : "MISSED");
    return 0;
}
