// One stamp of the 32 x 32 soft brush (assets/textures/brush.png) on the 256 x 256 drawing texture:
// PaintSurface's byte stamp beside the plain per-pixel float stamp (ReferencePaintSurface: a colour
// read and a colour write per pixel). Goal: the byte stamp at least 4x faster. Before timing, both
// run the same 400 stamps and erasures and must leave identical bytes and counts.
// Each iteration stamps at the next of 64 spots, the two sides taking turns, so take-over tests run.
// A third figure times the byte stamp with a colour between the 1/255 steps (its float path).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "bench/PaintStampReference.h"
#include "games/paint/PaintSurface.h"

namespace {

constexpr double kGoalRatio = 4.0;
constexpr int kSize = 256;
const kest::Color kPlayerColor{1.0f, 0.2f, 0.4f, 1};  // whole 1/255 steps, as level colours are
const kest::Color kAIColor{0.2f, 0.6f, 1.0f, 1};
const kest::Color kOffStepColor{0.3f, 0.55f, 0.9f, 1};  // between steps: the float path

std::unique_ptr<kest::Texture> LoadBrush() {
    return kest::Texture::LoadFromFile(std::string(KEST_DEFAULT_ASSET_DIR) + "/textures/brush.png");
}

std::vector<kest::Vec2> Spots() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(0.0f, 1.0f);
    std::vector<kest::Vec2> spots(64);
    for (auto& s : spots) s = {coord(rng), coord(rng)};
    return spots;
}

template <typename Surface>
void Prepare(Surface& s) {
    s.playerColor = kPlayerColor;
    s.aiColor = kAIColor;
}

void BM_StampBytes(benchmark::State& state, kest::Color playerColour) {
    auto brush = LoadBrush();
    if (!brush) return state.SkipWithError("assets/textures/brush.png is missing");
    const auto spots = Spots();
    PaintSurface s;
    s.Construct(kSize, kSize);
    Prepare(s);
    size_t k = 0;
    for (auto _ : state) {
        const bool player = (k & 1) == 0;
        s.PaintOn(spots[k & 63], brush.get(), player ? playerColour : kAIColor, player);
        ++k;
        benchmark::DoNotOptimize(s.DrawingTexture()->Data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_StampBytes, side_colours, kPlayerColor);
BENCHMARK_CAPTURE(BM_StampBytes, off_step_colour, kOffStepColor);

void BM_StampPlainReference(benchmark::State& state) {
    auto brush = LoadBrush();
    if (!brush) return state.SkipWithError("assets/textures/brush.png is missing");
    const auto spots = Spots();
    ReferencePaintSurface s(kSize, kSize, {0, 0, 0, 0});
    Prepare(s);
    size_t k = 0;
    for (auto _ : state) {
        const bool player = (k & 1) == 0;
        s.PaintOn(spots[k & 63], *brush, player ? kPlayerColor : kAIColor, player);
        ++k;
        benchmark::DoNotOptimize(s.texture.Data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StampPlainReference);

// Same inputs, same results: stamps of both sides in both kinds of colour, and erasures.
bool SameResults(std::string& why) {
    auto brush = LoadBrush();
    if (!brush) {
        why = "assets/textures/brush.png is missing";
        return false;
    }
    const auto spots = Spots();
    PaintSurface fast;
    fast.Construct(kSize, kSize);
    Prepare(fast);
    ReferencePaintSurface ref(kSize, kSize, {0, 0, 0, 0});
    Prepare(ref);
    for (int k = 0; k < 400; ++k) {
        const kest::Vec2 uv = spots[static_cast<size_t>(k) & 63];
        const bool player = (k & 1) == 0;
        const kest::Color colour = k % 5 == 0 ? kOffStepColor : (player ? kPlayerColor : kAIColor);
        if (k % 11 == 10) {
            fast.RemoveOn(uv, brush.get());
            ref.RemoveOn(uv, *brush);
        } else {
            fast.PaintOn(uv, brush.get(), colour, player);
            ref.PaintOn(uv, *brush, colour, player);
        }
    }
    if (std::memcmp(fast.DrawingTexture()->Data(), ref.texture.Data(), fast.DrawingTexture()->ByteSize()) !=
        0) {
        why = "texture bytes differ";
        return false;
    }
    if (fast.paintedPixelCount() != ref.paintedPixelCount ||
        fast.playerPixelCount() != ref.playerPixelCount || fast.aiPixelCount() != ref.aiPixelCount) {
        why = "counts differ";
        return false;
    }
    std::printf(
        "check: identical bytes and counts after 400 stamps and erasures (painted %d, player %d, ai %d)\n",
        fast.paintedPixelCount(), fast.playerPixelCount(), fast.aiPixelCount());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string why;
    if (!SameResults(why)) {
        std::printf("check FAILED: the byte stamp and the plain stamp disagree: %s\n", why.c_str());
        return 1;
    }
    // Medians of the repetitions (or the one run), in nanoseconds.
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& ns = reporter.nanoseconds;
    const auto fast = ns.find("BM_StampBytes/side_colours");
    const auto offStep = ns.find("BM_StampBytes/off_step_colour");
    const auto plain = ns.find("BM_StampPlainReference");
    if (fast == ns.end() || plain == ns.end()) return 0;  // filtered out
    const double ratio = plain->second / fast->second;
    std::printf(
        "one 32 x 32 stamp: byte stamp %.0f ns, plain per-pixel stamp %.0f ns, ratio %.1fx (goal >= %.0fx) "
        "-> %s\n",
        fast->second, plain->second, ratio, kGoalRatio, ratio >= kGoalRatio ? "met" : "MISSED");
    if (offStep != ns.end()) {
        std::printf("  with a colour between 1/255 steps: %.0f ns, ratio %.1fx\n", offStep->second,
                    plain->second / offStep->second);
    }
    return 0;
}
