// Instantiating a 100-object template (three components on each object, with plain fields and
// references inside the tree) against the goal of at most 200 us per copy. Each copy is destroyed
// outside the timed region so the scene does not grow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"

namespace {
constexpr double kGoalMicroseconds = 200.0;
// Both totals run on across every call of the benchmark function, including the shorter runs the
// library makes to settle its iteration count, so main prints a mean over all copies timed in the
// process.
double totalSeconds = 0;
int64_t totalCopies = 0;

struct Spin : kest::Component {
    float speed = 1;
    kest::Vec3 axis{0, 1, 0};
    int32_t steps = 0;
};
struct Tint : kest::Component {
    kest::Color color = kest::Color::White();
    std::string label;
    bool glow = false;
};
struct Link : kest::Component {
    kest::Ref<kest::Transform> target;
    kest::Ref<Spin> spin;
    std::vector<float> weights;
};

// Builds one node's JSON without children. The index varies the values: index 10 gives "Node10", x
// = 1, a rotation of 30 and steps = 10.
nlohmann::json Entry(int index) {
    nlohmann::json e = {{"name", "Node" + std::to_string(index)},
                        {"position", {index * 0.1, 0, 1}},
                        {"rotation", {0, index * 3.0, 0}}};
    // The list becomes a JSON array because its elements are objects. A braced list turns into an
    // object only when each element is a pair starting with a string, as in the doubled braces
    // inside.
    e["components"] = {
        {{"type", "Spin"}, {"fields", {{"speed", 2.5}, {"axis", {0, 0, 1}}, {"steps", index}}}},
        {{"type", "Tint"}, {"fields", {{"color", {1, 0.5, 0.25, 1}}, {"label", "n"}, {"glow", true}}}},
        {{"type", "Link"}, {"fields", {{"target", {{"ref", ""}}}, {"spin", {{"ref", ""}, {"component", "Spin"}}},
                                       {"weights", {0.1, 0.2, 0.3}}}}},
    };
    return e;
}

// 1 root, 9 children, each with 10 grandchildren: 100 objects.
nlohmann::json HundredObjectTemplate() {
    // Indices follow depth-first order: the root takes 0, the first child 1, its grandchildren 2
    // to 11, the second child 12, and the last grandchild 99.
    nlohmann::json root = Entry(0);
    root["name"] = "Root";
    int next = 1;
    for (int c = 0; c < 9; ++c) {
        nlohmann::json child = Entry(next++);
        for (int g = 0; g < 10; ++g) child["children"].push_back(Entry(next++));
        // push_back copies the child, so its grandchildren have to be in place by now.
        root["children"].push_back(child);
    }
    return {{"type", "ObjectTemplate"}, {"root", root}};
}

void BM_Instantiate100(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "kest-bench-instantiate";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, which puts the whole text in the
    // file before Load reads it.
    std::ofstream(dir / "hundred.json") << HundredObjectTemplate().dump();

    kest::Runtime rt;
    kest::ResourceStore store(dir);
    auto& r = store.Registry();
    // The type and field names registered here have to match the strings written by Entry.
    r.AddComponentType<Spin>("Spin").Field("speed", &Spin::speed).Field("axis", &Spin::axis).Field("steps", &Spin::steps);
    r.AddComponentType<Tint>("Tint").Field("color", &Tint::color).Field("label", &Tint::label).Field("glow", &Tint::glow);
    r.AddComponentType<Link>("Link").Field("target", &Link::target).Field("spin", &Link::spin).Field("weights", &Link::weights);
    const kest::ObjectTemplate* tpl = store.Load<kest::ObjectTemplate>("hundred");
    // The node count guards the figure: a tree of any other size would make the time per copy
    // incomparable with the goal.
    if (!tpl || tpl->Tree().Nodes().size() != 100) {
        state.SkipWithError("the benchmark template did not load");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kest::SceneObject* copy = tpl->Instantiate();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(copy);
        // UseManualTime takes each iteration's time from this call, so the destruction below costs
        // running time but stays out of the result.
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        ++totalCopies;
        rt.DestroyImmediate(*copy);
    }
    state.counters["goal_us"] = kGoalMicroseconds;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Instantiate100)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // No copies are counted when a filter leaves the benchmark out or the template fails to load;
    // the check avoids dividing by zero.
    if (totalCopies > 0) {
        // For example, 0.015 s over 100 copies is 150 us, printed as OK.
        const double us = totalSeconds / static_cast<double>(totalCopies) * 1e6;
        std::printf("instantiate a 100-object template: %.1f us per copy (goal: at most %.0f us) %s\n", us,
                    kGoalMicroseconds, us <= kGoalMicroseconds ? "OK" : "OVER GOAL");
    }
    return 0;
}
