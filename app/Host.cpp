#include "app/Host.h"

#include <cstdio>
#include <optional>

#include "core/GameManager.h"
#include "core/KestTemplate.h"
#include "core/TemplateTypes.h"
#include "game/GameTypes.h"
#include "game/LevelRunMonitor.h"
#include "game/PaintBot.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Boot.h"
#include "services/HouseAdProvider.h"

namespace kest {
namespace {
constexpr int kDefaultHeadlessFrames = 600;
// Between levels (menus, the scene fade) no level plays; a run that stays so this long is stuck.
constexpr double kMaxSecondsBetweenLevels = 120;
// After the last result: time for the level-end menu and its save to happen.
constexpr int kFramesAfterLastLevel = 60 * 4;

// Starts the level that is on screen again, as the restart button would.
void RestartLevel() {
    if (GameManager* flow = GameManager::Instance()) flow->LoadActiveLevel(true);
}

// Runs until `levels` levels have been reported (or `frameCap` frames when given), printing one line
// per level. A level still undecided after `maxLevelSeconds` of play is reported by its number with
// both bars and restarted, and the run goes on. Exit code 0 when every level was decided.
int PlayLevels(Engine& rt, int levels, int frameCap, double maxLevelSeconds) {
    LevelRunMonitor monitor;
    size_t reported = 0, seen = 0;
    int64_t frames = 0;
    bool undecided = false;
    double idleSince = rt.time.time;
    while (reported < static_cast<size_t>(levels)) {
        if (frameCap >= 0 && frames >= frameCap) break;
        rt.Step();
        monitor.Poll();
        ++frames;
        for (; seen < monitor.Results().size() && reported < static_cast<size_t>(levels); ++seen, ++reported) {
            std::printf("%s\n", monitor.Results()[seen].Describe().c_str());
            std::fflush(stdout);
        }
        if (monitor.Playing()) {
            idleSince = rt.time.time;
            if (monitor.PlaySeconds() > maxLevelSeconds) {
                std::printf("%s\n", monitor.Standing().DescribeUndecided(maxLevelSeconds).c_str());
                std::fflush(stdout);
                undecided = true;
                ++reported;
                monitor.Abandon();
                RestartLevel();
            }
        } else if (rt.time.time - idleSince > kMaxSecondsBetweenLevels) {
            std::printf("no level started for %.0f s of game time after %zu levels; stopping\n",
                        kMaxSecondsBetweenLevels, reported);
            return 1;
        }
    }
    rt.RunFrames(kFramesAfterLastLevel);
    Log::Info(Str("Played ", reported, " levels headless in ", rt.time.time, " s of game time"));
    return reported == static_cast<size_t>(levels) && !undecided ? 0 : 1;
}

}  // namespace

std::unique_ptr<Engine> BootRuntime(const AppOptions& o, HostBackends backends, int& exitCode) {
    exitCode = kExitCannotStart;
    EngineBoot boot;
    boot.assetDir = o.assetDir;
    boot.dataDir = o.dataDir;
    boot.seed = o.seed;
    boot.screenWidth = backends.screenWidth;
    boot.screenHeight = backends.screenHeight;
    BootFailure failure = BootFailure::None;
    auto rt = BootEngine(boot, std::move(backends.systems), &failure);
    if (!rt) {
        if (failure == BootFailure::DataFolderInUse) exitCode = kExitDataFolderInUse;
        return nullptr;
    }
    // The template's types first, then the game's: scene 0 and the level templates name both.
    rt->RegisterTypes(&RegisterTemplateTypes);
    rt->RegisterTypes(&RegisterGameTypes);
    // Before scene 0 loads: the template root exists first, so every scene object can reach the modules.
    if (!KestTemplate::Initialize()) return nullptr;
    if (!rt->LoadSceneNow(0)) {
        Log::Error(Str("Scene 0 (\"", rt->ScenePaths()[0], "\") could not be loaded"));
        return nullptr;
    }
    // After scene 0's objects exist, before the first frame: default configurations.
    KestTemplateSetup::Setup();
    KestTemplateNamespace::InstallAdProvider(o.ads);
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
    if (o.bot) backends.systems.input = PaintBot::MakeSource(o.seed, o.botSkill);
    auto rt = BootRuntime(o, std::move(backends), exitCode);
    if (!rt) return exitCode;
    if (o.levels > 0) return PlayLevels(*rt, o.levels, o.frames, o.maxLevelSeconds);
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    rt->RunFrames(frames);
    Log::Info(Str("Ran ", frames, " frames headless; game time ", rt->time.time, " s"));
    return 0;
}

}  // namespace kest
