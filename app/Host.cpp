#include "app/Host.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "games/paint/ContentOverrides.h"
#include "games/paint/GameTypes.h"
#include "games/paint/HumanPlayer.h"
#include "games/paint/LevelContent.h"
#include "games/paint/LevelManager.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintBot.h"
#include "games/runner/RunnerBot.h"
#include "games/runner/RunnerGame.h"
#include "persistence/SaveFile.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Boot.h"
#include "runtime/storage/DataFolder.h"
#include "runtime/storage/PreferenceStore.h"
#include "services/HouseAdProvider.h"

namespace kest {
namespace {
constexpr int kDefaultHeadlessFrames = 600;
// Between levels (menus, the scene fade) no level plays; a run that stays so this long is stuck.
constexpr double kMaxSecondsBetweenLevels = 120;
// After the last result: time for the level-end menus and the save of the next level to happen: the
// menu's second, a bonus menu's locked continue, the next-unlock step, and the bot, which may be
// busy with a throw of its own for up to a few seconds before each tap.
constexpr int kFramesAfterLastLevel = 60 * 14;

bool IsRunner(const AppOptions& o) { return o.game == "runner"; }

}  // namespace

int RefusedContentExit() {
    const std::string& refusal = FirstContentRefusal();
    if (refusal.empty()) return 0;
    static std::string told;
    if (told != refusal) {
        std::fprintf(stderr, "kest-paint: the content cannot be played as authored: %s\n", refusal.c_str());
        told = refusal;
    }
    return kExitCannotStart;
}

namespace {

// A level whose content was refused (a template that cannot be loaded, a bad floor or spawn point)
// cannot be played: print which, and answer the exit code that ends the run, rather than playing an
// empty level until the cap. 0 while there is no refusal.
int RefusedLevelExit(Engine& rt) {
    const std::string& refusal = LevelContent::LastRefusal();
    if (refusal.empty()) return RefusedContentExit();
    const LevelManager* manager = rt.FindComponent<LevelManager>();
    std::printf("level %d: cannot be played: %s; stopping\n", manager ? manager->currentLevel : 0,
                refusal.c_str());
    std::fflush(stdout);
    return kExitCannotStart;
}

// Runs `frames` frames, stopping early when content is refused; answers the exit code.
int RunFramesChecked(Engine& rt, int64_t frames) {
    if (const int code = RefusedContentExit()) return code;
    for (int64_t i = 0; i < frames; ++i) {
        rt.Step();
        if (const int code = RefusedContentExit()) return code;
    }
    return 0;
}

// The runner's batch play: runs until `levels` levels have been decided (or a level stays undecided
// for four minutes, or `frameCap` frames when given), printing one line per level.
int PlayRunnerLevels(Engine& rt, int levels, int frameCap) {
    constexpr int kMaxFramesPerLevel = 60 * 60 * 4;
    RunnerRunMonitor monitor;
    int64_t framesSinceResult = 0;
    size_t reported = 0;
    int64_t frames = 0;
    if (const int code = RefusedContentExit()) return code;
    while (reported < static_cast<size_t>(levels)) {
        if (frameCap >= 0 && frames >= frameCap) break;
        rt.Step();
        monitor.Poll();
        if (const int code = RefusedContentExit()) return code;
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
    if (const int code = RunFramesChecked(rt, kFramesAfterLastLevel)) return code;
    Log::Info(Str("Played ", reported, " runner levels headless in ", rt.time.time, " s of game time"));
    return reported == static_cast<size_t>(levels) ? 0 : 1;
}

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
        if (const int code = RefusedLevelExit(rt)) return code;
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
    if (const int code = RunFramesChecked(rt, kFramesAfterLastLevel)) return code;
    Log::Info(Str("Played ", reported, " levels headless in ", rt.time.time, " s of game time"));
    return reported == static_cast<size_t>(levels) && !undecided ? 0 : 1;
}

}  // namespace

std::unique_ptr<Engine> BootRuntime(const AppOptions& o, HostBackends backends, int& exitCode) {
    exitCode = kExitCannotStart;
    EngineBoot boot;
    boot.assetDir = o.assetDir;
    // The runner keeps its saves and preferences apart from the paint game's.
    boot.dataDir = IsRunner(o) ? ResolveDataFolder(o.dataDir) / "runner" : o.dataDir;
    boot.seed = o.seed;
    boot.screenWidth = backends.screenWidth;
    boot.screenHeight = backends.screenHeight;
    BootFailure failure = BootFailure::None;
    auto rt = BootEngine(boot, std::move(backends.systems), &failure);
    if (!rt) {
        if (failure == BootFailure::DataFolderInUse) exitCode = kExitDataFolderInUse;
        return nullptr;
    }
    if (!o.overrides.empty() && !IsRunner(o)) {
        ContentOverrides overrides;
        std::string error;
        if (!ContentOverrides::Parse(o.overrides, overrides, error)) {
            Log::Error("Content overrides refused: " + error);
            return nullptr;
        }
        overrides.Install(rt->Resources());
    }
    // The template's types first, then the game's: its scene and level templates name both.
    rt->RegisterTypes(&RegisterTemplateTypes);
    rt->RegisterTypes(IsRunner(o) ? &RegisterRunnerTypes : &RegisterGameTypes);
    LevelFlowMode flow = LevelFlowMode::Plain;
    if (!o.flow.empty() && !IsRunner(o)) {
        if (!ParseLevelFlowMode(o.flow, flow)) {
            Log::Error(Str("Unknown level flow \"", o.flow, "\" (plain or rewards)"));
            return nullptr;
        }
        rt->AddSystem(std::make_unique<LevelFlowOverride>(flow));
    }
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
    KestTemplateNamespace::InstallAdProvider(o.ads);
    exitCode = 0;
    return rt;
}

int ExitCodeAfterSaves(int hostExitCode) {
    const uint64_t failed = KestTemplateNamespace::FailedSaveCount() + PreferenceStore::FailedSaveCount();
    if (hostExitCode != kExitOk || failed == 0) return hostExitCode;
    std::fprintf(stderr,
                 "kest-paint: %llu save(s) of the progress or the preferences could not be written "
                 "(the log says which and why); no file on disk was replaced by a partial one\n",
                 static_cast<unsigned long long>(failed));
    return kExitFailed;
}

std::unique_ptr<BotInputSource> BotPlayerSource(const AppOptions& o) {
    if (IsRunner(o)) return RunnerBot::MakeSource(o.seed);
    if (o.player == "casual") {
        HumanSettings settings;
        std::string error;
        if (!HumanSettings::Parse(o.human, settings, error))
            Log::Warning("--human: " + error + "; the casual settings are used");
        return HumanPlayer::MakeSource(o.seed, settings);
    }
    return PaintBot::MakeSource(o.seed, o.botSkill);
}

int RunHeadless(const AppOptions& o, RunSession* session) {
    if (!o.screenshot.empty()) {
        // Asked-for output that cannot be made is a failure, not a silent success.
        Log::Error(Str("--screenshot needs the OpenGL renderer; run with --offscreen to write ",
                       o.screenshot.string()));
        return 1;
    }
    int exitCode = 0;
    HostBackends backends;
    if (o.bot) backends.systems.input = BotPlayerSource(o);
    if (session) {
        backends.systems.input = session->Input(std::move(backends.systems.input));
        session->ScreenSize(backends.screenWidth, backends.screenHeight);
    }
    auto rt = BootRuntime(o, std::move(backends), exitCode);
    if (!rt) return exitCode;
    if (session && !session->Booted(*rt)) return session->Finish(*rt, kExitFailed);
    if (session && (session->Frames() >= 0 || session->RunsUntilDone())) {
        const int64_t frames = session->Frames() >= 0 ? session->Frames() : o.frames >= 0 ? o.frames : INT64_MAX;
        int code = RefusedContentExit();
        for (int64_t i = 0; i < frames && code == 0; ++i) {
            rt->Step();
            if ((code = RefusedContentExit()) != 0) break;
            if (!session->AfterFrame(*rt, nullptr)) break;
        }
        return session->Finish(*rt, code);
    }
    if (o.levels > 0) {
        const int code = IsRunner(o) ? PlayRunnerLevels(*rt, o.levels, o.frames)
                                     : PlayLevels(*rt, o.levels, o.frames, o.maxLevelSeconds);
        return session ? session->Finish(*rt, code) : code;
    }
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    const int code = RunFramesChecked(*rt, frames);
    if (code == 0) Log::Info(Str("Ran ", frames, " frames headless; game time ", rt->time.time, " s"));
    return session ? session->Finish(*rt, code) : code;
}

}  // namespace kest
