// The shipped game's own frame on the GL renderer at 540 x 960 (SDL's offscreen driver, llvmpipe
// here): every level's arena (slab, pits, shadow, backdrop, props), both blobs with their faces,
// shadows and trails, the paint and the HUD, as the game builds them from its assets. Two cases per
// level: "menu" (the main menu over the level, before the start) and "play" (after 5 s of the bot's
// play). bench_gl_frame measures a fixed synthetic frame; this one checks that the real content keeps
// to the same goals.
// The figure is overdraw, as there: the fragments shaded in a frame (an occlusion query of
// GL_SAMPLES_PASSED around it) as a multiple of the screen's pixels; draw calls are printed beside it.
// Goals: at most 2.0x the screen in play and 2.5x under the menu; at most 23 draw calls in play, and
// 34 under the main menu, whose own panels, buttons and labels take 19 batches of their own (before
// the arenas, the shipped game drew 12 to 14 calls in play and 26 under the menu).
// --levels=A-B picks the levels (default 1-10); --png=DIR writes each measured frame there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FragmentCounter.h"
#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintBot.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Log.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/render/gl/OffscreenGl.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr double goalPlayOverdraw = 2.0, goalMenuOverdraw = 2.5;
constexpr int goalPlayDrawCalls = 23, goalMenuDrawCalls = 34;
constexpr int kPlayFrames = 420;  // the bot's tap on play, then about 5 s of play
int firstLevel = 1, lastLevel = 10;
std::string pngFolder;

struct Measured {
    int level = 0;
    bool menu = false;
    double overdraw = 0;
    int drawCalls = 0;
};
std::vector<Measured> results;

// One frame of a level: under the main menu (no input, so the menu stays up), or in play (the bot
// taps through the menu and plays).
bool MeasureLevel(int level, bool menu) {
    std::string error;
    kest::OffscreenGl gl = kest::OffscreenGl::Create(kWidth, kHeight, &error);
    if (!gl) {
        std::fprintf(stderr, "game_gl_frame: %s\n", error.c_str());
        return false;
    }
    {
        kest::RuntimeOptions o;
        o.seed = 7;
        auto rt = std::make_unique<kest::Engine>(o);
        rt->screen.SetSize(kWidth, kHeight);
        kest::SystemBackends backends;
        if (!menu) backends.input = PaintBot::MakeSource(7);
        kest::GlRenderBackend* backend = gl.backend.get();
        backends.render = std::move(gl.backend);
        kest::InstallRuntimeSystems(*rt, std::move(backends));
        rt->LoadBuildList();
        KestTemplate::ResetAccessors();
        rt->RegisterTypes(&RegisterTemplateTypes);
        rt->RegisterTypes(&RegisterGameTypes);
        if (!KestTemplate::Initialize() || !rt->LoadSceneNow(0)) return false;
        KestTemplateSetup::Setup();
        rt->FindComponent<LevelManager>()->currentLevel = level;
        FragmentCounter counter;
        rt->RunFrames(menu ? 60 : kPlayFrames);
        counter.Begin();
        rt->Step();
        const uint64_t fragments = counter.End();
        gl.context->Swap();
        results.push_back({level, menu, static_cast<double>(fragments) / (double(kWidth) * kHeight),
                           backend->LastFrame().drawCalls});
        if (!pngFolder.empty()) {
            const std::string file =
                pngFolder + "/level-" + std::to_string(level) + (menu ? "-menu.png" : "-play.png");
            std::string writeError;
            if (!backend->ReadScreen(kWidth, kHeight).WritePng(file, &writeError))
                std::fprintf(stderr, "game_gl_frame: %s\n", writeError.c_str());
        }
        rt.reset();
    }
    return true;
}

void BM_GameGlFrames(benchmark::State& state) {
    for (auto _ : state) {
        results.clear();
        for (int level = firstLevel; level <= lastLevel; ++level)
            if (!MeasureLevel(level, true) || !MeasureLevel(level, false)) {
                state.SkipWithError("the game could not be booted on the GL renderer");
                return;
            }
    }
}
BENCHMARK(BM_GameGlFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--levels=")) {
            std::sscanf(argv[i] + 9, "%d-%d", &firstLevel, &lastLevel);
            if (lastLevel < firstLevel) lastLevel = firstLevel;
        } else if (arg.starts_with("--png=")) {
            pngFolder = std::string(arg.substr(6));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool met = !results.empty();
    for (const Measured& m : results) {
        const double goalOverdraw = m.menu ? goalMenuOverdraw : goalPlayOverdraw;
        const int goalCalls = m.menu ? goalMenuDrawCalls : goalPlayDrawCalls;
        const bool ok = m.overdraw <= goalOverdraw && m.drawCalls <= goalCalls;
        met = met && ok;
        std::printf(
            "game_gl_frame level %d %s: %.2fx the screen's pixels shaded (goal <= %.1fx), %d draw calls "
            "(goal <= %d): %s\n",
            m.level, m.menu ? "menu" : "play", m.overdraw, goalOverdraw, m.drawCalls, goalCalls,
            ok ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
