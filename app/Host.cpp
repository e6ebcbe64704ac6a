#include "app/Host.h"

#include <cstdio>

#include "core/KestTemplate.h"
#include "game/LevelRunMonitor.h"
#include "game/PaintBot.h"
#include "runner/RunnerBot.h"
#include "runner/RunnerGame.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Boot.h"
#include "runtime/storage/DataFolder.h"

namespace kest {
namespace {
constexpr int kDefaultHeadlessFrames = 600;
// A level that is still undecided after this much play is reported as such, so a batch run ends.
constexpr int kMaxFramesPerLevel = 60 * 60 * 4;
// After the last result: time for the level-end menu and its save to happen.
constexpr int kFramesAfterLastLevel = 60 * 4;

bool IsRunner(const AppOptions& o) { return o.game == "runner"; }

// Runs until `levels` levels have been decided (or a level stays undecided too long, or `frameCap`
// frames when given), printing one line per level. Monitor: LevelRunMonitor or RunnerRunMonitor.
template <typename Monitor>
int PlayLevels(Runtime& rt, int levels, int frameCap) {
    Monitor monitor;
    int64_t framesSinceResult = 0;
    size_t reported = 0;
    int64_t frames = 0;
    while (reported < static_cast<size_t>(levels)) {
        if (frameCap >= 0 && frames >= frameCap) break;
        rt.Step();
        monitor.Poll();
        ++frames;
        ++framesSinceResult;
        for (; reported < monitor.Results().size() && reported < static_cast<size_t>(levels); ++reported) {
            std::printf("%s\n", monitor.Results()[reported].Describe().c_str());
            std::fflush(stdout);
            framesSinceResult = 0;
        }
        if (framesSinceResult > kMaxFramesPerLevel) {
            std::printf("level %zu: undecided after %d s of play; stopping\n", reported + 1, kMaxFramesPerLevel / 60);
            return 1;
        }
    }
    rt.RunFrames(kFramesAfterLastLevel);
    Log::Info(Str("Played ", reported, " levels headless in ", rt.time.time, " s of game time"));
    return reported == static_cast<size_t>(levels) ? 0 : 1;
}
}  // namespace

std::unique_ptr<Engine> BootRuntime(const AppOptions& o, HostBackends backends, int& exitCode) {
    exitCode = 2;
    EngineBoot boot;
    boot.assetDir = o.assetDir;
    // The runner keeps its saves and preferences apart from the paint game's.
    boot.dataDir = IsRunner(o) ? ResolveDataFolder(o.dataDir) / "runner" : o.dataDir;
    boot.seed = o.seed;
    boot.screenWidth = backends.screenWidth;
    boot.screenHeight = backends.screenHeight;
    auto rt = BootEngine(boot, std::move(backends.systems));
    if (!rt) return nullptr;
    if (IsRunner(o)) rt->RegisterTypes(&RegisterRunnerTypes);
    // Before scene 0 loads: the template root exists first, so every scene object can reach the modules.
    if (!KestTemplate::Initialize()) return nullptr;
    const int scene = IsRunner(o) ? rt->BuildIndexOf(RunnerFlow::SCENE_NAME) : 0;
    if (scene < 0 || !rt->LoadSceneNow(scene)) {
        Log::Error(Str("Scene ", scene, " (\"", scene < 0 ? RunnerFlow::SCENE_NAME : rt->ScenePaths()[scene],
                       "\") could not be loaded"));
        return nullptr;
    }
    // After scene 0's objects exist, before the first frame: default configurations.
    KestTemplateSetup::Setup();
    exitCode = 0;
    return rt;
}

int RunHeadless(const AppOptions& o) {
    if (!o.screenshot.empty()) {
        // Asked-for output that cannot be made is a failure, not a silent success.
        Log::Error(Str("--screenshot needs the OpenGL renderer; run with --offscreen to write ",
                       o.screenshot.string()));
        return 1;
    }
    int exitCode = 0;
    HostBackends backends;
    if (o.bot) backends.systems.input = IsRunner(o) ? RunnerBot::MakeSource(o.seed) : PaintBot::MakeSource(o.seed);
    auto rt = BootRuntime(o, std::move(backends), exitCode);
    if (!rt) return exitCode;
    if (o.levels > 0)
        return IsRunner(o) ? PlayLevels<RunnerRunMonitor>(*rt, o.levels, o.frames)
                           : PlayLevels<LevelRunMonitor>(*rt, o.levels, o.frames);
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    rt->RunFrames(frames);
    Log::Info(Str("Ran ", frames, " frames headless; game time ", rt->time.time, " s"));
    return 0;
}

}  // namespace kest
