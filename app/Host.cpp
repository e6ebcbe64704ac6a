#include "app/Host.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "games/GameTable.h"
#include "persistence/SaveFile.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Boot.h"
#include "runtime/storage/DataFolder.h"
#include "runtime/storage/PreferenceStore.h"
#include "services/HouseAdProvider.h"
#include "ui/UIModule.h"

namespace kest {
namespace {
constexpr int kDefaultHeadlessFrames = 600;
// Between levels (menus, the scene fade) no level plays; a run that stays so this long is stuck.
constexpr double kMaxSecondsBetweenLevels = 120;
// After the last result: time for the level-end menus and the save of the next level to happen: the
// menu's second, a bonus menu's locked continue, the next-unlock step, and the bot, which may be
// busy with a throw of its own for up to a few seconds before each tap.
constexpr int kFramesAfterLastLevel = 60 * 14;

}  // namespace

const GameEntry* GameOf(const AppOptions& o) {
    if (o.game.empty()) return Games().empty() ? nullptr : Games().front();
    return FindGame(o.game);
}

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
int RefusedLevelExit(Engine& rt, const GameLevelMonitor& monitor) {
    const std::string refusal = monitor.LevelRefusal(rt);
    if (refusal.empty()) return RefusedContentExit();
    std::printf("%s\n", refusal.c_str());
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

// The batch play of every game: runs until `levels` levels have been reported (or `frameCap` frames
// when given), printing one line per level. A game whose watcher tracks play has a level still
// undecided after `maxLevelSeconds` of play reported by its number with its standing and restarted,
// and the run goes on; a run in which no level starts for two minutes stops. For one whose watcher
// does not, a run in which no level is decided for four minutes stops. Exit code 0 when every level
// was decided.
int PlayLevels(Engine& rt, GameLevelMonitor& monitor, int levels, int frameCap, double maxLevelSeconds) {
    constexpr int64_t kMaxFramesWithoutResult = 60 * 60 * 4;
    size_t reported = 0, seen = 0;
    int64_t frames = 0, framesSinceResult = 0;
    bool undecided = false;
    double idleSince = rt.time.time;
    while (reported < static_cast<size_t>(levels)) {
        if (frameCap >= 0 && frames >= frameCap) break;
        rt.Step();
        monitor.Poll();
        if (const int code = RefusedLevelExit(rt, monitor)) return code;
        ++frames;
        ++framesSinceResult;
        for (; seen < monitor.ResultCount() && reported < static_cast<size_t>(levels); ++seen, ++reported) {
            std::printf("%s\n", monitor.DescribeResult(seen).c_str());
            std::fflush(stdout);
            framesSinceResult = 0;
        }
        if (!monitor.TracksPlay()) {
            if (framesSinceResult > kMaxFramesWithoutResult) {
                std::printf("level %zu: undecided after %d s of play; stopping\n", reported + 1,
                            static_cast<int>(kMaxFramesWithoutResult / 60));
                return 1;
            }
        } else if (monitor.Playing()) {
            idleSince = rt.time.time;
            if (monitor.PlaySeconds() > maxLevelSeconds) {
                std::printf("%s\n", monitor.DescribeUndecided(maxLevelSeconds).c_str());
                std::fflush(stdout);
                undecided = true;
                ++reported;
                monitor.Abandon();
                monitor.RestartLevel();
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

RuntimeBoot::RuntimeBoot(const AppOptions& options, HostBackends hostBackends, double slice)
    : o(options), backends(std::move(hostBackends)), sliceSeconds(slice) {}

RuntimeBoot::Step RuntimeBoot::Next() {
    enum Stage { kEngineStep, kTemplateTypesStep, kTypesStep, kResourcesStep, kTemplateStep, kSceneStep };
    bool ok = false;
    switch (stage) {
        case kEngineStep:
            ok = MakeEngine();
            break;
        case kTemplateTypesStep:
            // The template's types first, then the game's: its scene and level templates name both.
            rt->RegisterTypes(&RegisterTemplateTypes);
            ok = true;
            break;
        case kTypesStep:
            ok = RegisterTypes();
            break;
        case kResourcesStep:
            if (LoadResourcesSlice()) return Step::Next;  // more to load
            ok = true;
            break;
        case kTemplateStep:
            ok = MakeTemplate();
            break;
        case kSceneStep:
            ++stage;
            if (!LoadFirstScene()) return Step::Failed;
            exitCode = 0;
            return Step::Done;
        default:
            return rt && exitCode == 0 ? Step::Done : Step::Failed;
    }
    if (!ok) return Step::Failed;
    ++stage;
    // Without slices the steps that only prepare run together with the next one.
    if (sliceSeconds <= 0 && stage > kEngineStep && stage < kSceneStep) return Next();
    return Step::Next;
}

bool RuntimeBoot::LoadResourcesSlice() {
    if (sliceSeconds <= 0) return false;
    if (loadedUpTo == 0 && toLoad.empty()) {
        // The root itself is loaded by KestTemplate::Initialize (which checks that it is one).
        toLoad = rt->Resources().LoadOrder(KestTemplate::RESOURCE_NAME);
        if (!toLoad.empty()) toLoad.pop_back();
        return !toLoad.empty();
    }
    const auto start = std::chrono::steady_clock::now();
    while (loadedUpTo < toLoad.size()) {
        rt->Resources().LoadAsset(toLoad[loadedUpTo++]);
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= sliceSeconds)
            break;
    }
    return loadedUpTo < toLoad.size();
}

bool RuntimeBoot::MakeEngine() {
    EngineBoot boot;
    boot.assetDir = o.assetDir;
    game = GameOf(o);
    if (!game) {
        Log::Error(Str("There is no game \"", o.game, "\" in this build (its games: ", GameNames(), ")"));
        return false;
    }
    // A game with a data sub-folder keeps its saves and preferences apart from the others'.
    boot.dataDir =
        game->dataSubFolder.empty() ? o.dataDir : ResolveDataFolder(o.dataDir) / game->dataSubFolder;
    boot.seed = o.seed;
    boot.screenWidth = backends.screenWidth;
    boot.screenHeight = backends.screenHeight;
    BootFailure failure = BootFailure::None;
    rt = BootEngine(boot, std::move(backends.systems), &failure);
    if (!rt) {
        if (failure == BootFailure::DataFolderInUse) exitCode = kExitDataFolderInUse;
        return false;
    }
    // A game's own assets (scenes, resources, materials, ...) live in assets/games/NAME, found before
    // the shared ones.
    const auto own = GameAssetFolder(rt->AssetDir(), *game);
    if (std::error_code ec; std::filesystem::is_directory(own, ec)) {
        rt->SetGameAssetDir(own);
        rt->Resources().MountGameFolder(own);
    }
    if (!o.overrides.empty()) {
        std::string error;
        if (!game->installOverrides)
            error = "the game " + std::string(game->name) + " takes none";
        else if (!game->installOverrides(o.overrides, rt->Resources(), error) && error.empty())
            error = "not valid";
        if (!error.empty()) {
            Log::Error("Content overrides refused: " + error);
            rt.reset();
            return false;
        }
    }
    return true;
}

bool RuntimeBoot::RegisterTypes() {
    rt->RegisterTypes(game->registerTypes);
    LevelFlowMode flow = LevelFlowMode::Plain;
    if (!o.flow.empty() && game->levelFlowChoice) {
        if (!ParseLevelFlowMode(o.flow, flow)) {
            Log::Error(Str("Unknown level flow \"", o.flow, "\" (plain or rewards)"));
            rt.reset();
            return false;
        }
        rt->AddSystem(std::make_unique<LevelFlowOverride>(flow));
    }
    return true;
}

bool RuntimeBoot::MakeTemplate() {
    // Before scene 0 loads: the template root exists first, so every scene object can reach the modules.
    if (!KestTemplate::Initialize()) {
        rt.reset();
        return false;
    }
    // The game's branding on the shared main menu (a MenuTitle in its scene may still set its own).
    if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get();
        ui && ui->HasMainMenuTitle() && !game->title.empty() && ui->MainMenuTitle() != game->title)
        ui->SetMainMenuTitle(game->title);
    return true;
}

bool RuntimeBoot::LoadFirstScene() {
    const int scene = game->firstScene.empty() ? 0 : rt->AddToBuildList(game->firstScene);
    if (scene < 0 || scene >= rt->SceneCount() || !rt->LoadSceneNow(scene)) {
        const std::string name =
            scene >= 0 && scene < rt->SceneCount() ? rt->ScenePaths()[scene] : std::string(game->firstScene);
        Log::Error(
            Str("Scene ", scene, " (\"", name, "\") of the game ", game->name, " could not be loaded"));
        rt.reset();
        return false;
    }
    // After scene 0's objects exist, before the first frame: default configurations.
    KestTemplateSetup::Setup();
    KestTemplateNamespace::InstallAdProvider(o.ads);
    return true;
}

std::unique_ptr<Engine> BootRuntime(const AppOptions& o, HostBackends backends, int& exitCode) {
    RuntimeBoot boot(o, std::move(backends));
    RuntimeBoot::Step step = RuntimeBoot::Step::Next;
    while (step == RuntimeBoot::Step::Next) step = boot.Next();
    exitCode = boot.ExitCode();
    return step == RuntimeBoot::Step::Done ? boot.TakeEngine() : nullptr;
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
    const GameEntry* game = GameOf(o);
    if (!game || !game->makeBot) return nullptr;
    return game->makeBot(GameBotOptions{o.seed, o.botSkill, o.player, o.human});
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
        std::unique_ptr<GameLevelMonitor> monitor = GameOf(o)->makeMonitor();
        const int code = PlayLevels(*rt, *monitor, o.levels, o.frames, o.maxLevelSeconds);
        return session ? session->Finish(*rt, code) : code;
    }
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    const int code = RunFramesChecked(*rt, frames);
    if (code == 0) Log::Info(Str("Ran ", frames, " frames headless; game time ", rt->time.time, " s"));
    return session ? session->Finish(*rt, code) : code;
}

}  // namespace kest
