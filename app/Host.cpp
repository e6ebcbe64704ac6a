#include "app/Host.h"

#include <cstdio>
#include <optional>

#include "app/Systems.h"
#include "core/KestTemplate.h"
#include "game/LevelRunMonitor.h"
#include "game/PaintBot.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/storage/DataFolder.h"
#include "runtime/storage/DataFolderLock.h"
#include "runtime/storage/FileIo.h"

namespace kest {
namespace {
constexpr int kDefaultHeadlessFrames = 600;
// A level that is still undecided after this much play is reported as such, so a batch run ends.
constexpr int kMaxFramesPerLevel = 60 * 60 * 4;
// After the last result: time for the level-end menu and its save to happen.
constexpr int kFramesAfterLastLevel = 60 * 4;

std::filesystem::path ResolveAssets(const AppOptions& o) {
    return o.assetDir.empty() ? std::filesystem::path(KEST_DEFAULT_ASSET_DIR) : o.assetDir;
}

// The asset folder must hold the scene build list; without it nothing can run.
bool CheckAssetFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        Log::Error(Str("The asset folder \"", dir.string(), "\" does not exist or is not a folder"));
        return false;
    }
    if (!std::filesystem::is_regular_file(dir / "scenes" / "build.json", ec)) {
        Log::Error(Str("The asset folder \"", dir.string(), "\" has no scenes/build.json"));
        return false;
    }
    return true;
}
// Runs until `levels` levels have been decided (or a level stays undecided too long, or `frameCap`
// frames when given), printing one line per level.
int PlayLevels(Runtime& rt, int levels, int frameCap) {
    LevelRunMonitor monitor;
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

// The lock of the running game's data folder. One runtime runs per process, so one slot: a new boot
// (tests boot several runtimes one after another) releases the previous lock before taking its own.
std::optional<DataFolderLock>& HeldDataFolderLock() {
    static std::optional<DataFolderLock> lock;
    return lock;
}

// Takes the data folder for this process. False (logged) when another instance holds it.
bool ClaimDataFolder(const std::filesystem::path& folder) {
    HeldDataFolderLock().reset();
    std::string error;
    pid_t holder = 0;
    HeldDataFolderLock() = DataFolderLock::TryAcquire(folder, &error, &holder);
    if (HeldDataFolderLock()) {
        // Only now is no other instance writing here, so a temporary file is a killed save's leftover.
        RemoveStaleTemporaryFiles(folder);
        return true;
    }
    if (holder > 0) error += Str(" (process ", holder, ")");
    Log::Error(Str("Cannot start: ", error, "; close it, or pass --data-dir with another folder"));
    return false;
}
}  // namespace

std::unique_ptr<Runtime> BootRuntime(const AppOptions& o, HostBackends backends, int& exitCode) {
    exitCode = kExitCannotStart;
    const std::filesystem::path assets = ResolveAssets(o);
    if (!CheckAssetFolder(assets)) return nullptr;

    RuntimeOptions ro;
    ro.headless = !backends.systems.render;
    ro.seed = o.seed;
    ro.assetDir = assets;
    ro.dataDir = ResolveDataFolder(o.dataDir);
    std::string error;
    if (ro.dataDir.empty() || !EnsureDataFolder(ro.dataDir, &error)) {
        // Unwritable data folder: logged by EnsureDataFolder; the run goes on with what is in memory.
        Log::Warning("Running without a usable data folder; progress will not be saved");
    } else if (!ClaimDataFolder(ro.dataDir)) {
        exitCode = kExitDataFolderInUse;
        return nullptr;
    }

    auto rt = std::make_unique<Runtime>(ro);
    // The screen is known before anything is built, so scene 0 lays out for the real window.
    rt->screen.SetSize(backends.screenWidth, backends.screenHeight);
    InstallRuntimeSystems(*rt, std::move(backends.systems));
    if (!rt->LoadBuildList()) return nullptr;
    if (rt->SceneCount() == 0) {
        Log::Error("The scene build list is empty; scene 0 is required");
        return nullptr;
    }
    // Before scene 0 loads: the template root exists first, so every scene object can reach the modules.
    if (!KestTemplate::Initialize()) return nullptr;
    if (!rt->LoadSceneNow(0)) {
        Log::Error(Str("Scene 0 (\"", rt->ScenePaths()[0], "\") could not be loaded"));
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
    if (o.bot) backends.systems.input = PaintBot::MakeSource(o.seed);
    auto rt = BootRuntime(o, std::move(backends), exitCode);
    if (!rt) return exitCode;
    if (o.levels > 0) return PlayLevels(*rt, o.levels, o.frames);
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    rt->RunFrames(frames);
    Log::Info(Str("Ran ", frames, " frames headless; game time ", rt->time.time, " s"));
    return 0;
}

}  // namespace kest
