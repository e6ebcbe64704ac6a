#include "runtime/engine/Boot.h"

#include <string>
#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/storage/DataFolder.h"
#include "runtime/storage/DataFolderLock.h"
#include "runtime/storage/FileIo.h"

namespace kest {
namespace {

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

// The data folder for this process. nullopt (logged, `inUse` set when another instance holds it) when
// the lock cannot be taken: without it a second game could save over this one's progress.
std::optional<DataFolderLock> ClaimDataFolder(const std::filesystem::path& folder, bool& inUse) {
    std::string error;
    pid_t holder = 0;
    std::optional<DataFolderLock> lock = DataFolderLock::TryAcquire(folder, &error, &holder, &inUse);
    if (lock) {
        // Only now is no other instance writing here, so a temporary file is a killed save's leftover.
        RemoveStaleTemporaryFiles(folder);
        return lock;
    }
    if (holder > 0) error += Str(" (process ", holder, ")");
    if (inUse)
        Log::Error(Str("Cannot start: ", error, "; close it, or pass --data-dir with another folder"));
    else
        Log::Error(Str("Cannot start: ", error,
                       "; without the lock another instance could use the data folder "
                       "too: free some space or make it writable, or pass --data-dir with another folder"));
    return std::nullopt;
}

}  // namespace

std::unique_ptr<Engine> BootEngine(const EngineBoot& boot, SystemBackends backends, BootFailure* failure) {
    if (failure) *failure = BootFailure::CannotStart;
    const std::filesystem::path assets =
        boot.assetDir.empty() ? std::filesystem::path(KEST_DEFAULT_ASSET_DIR) : boot.assetDir;
    if (!CheckAssetFolder(assets)) return nullptr;

    RuntimeOptions ro;
    ro.headless = !backends.render;
    ro.seed = boot.seed;
    ro.assetDir = assets;
    ro.dataDir = ResolveDataFolder(boot.dataDir);
    std::string error;
    std::optional<DataFolderLock> lock;
    const bool usable = !ro.dataDir.empty() && EnsureDataFolder(ro.dataDir, &error);
    if (!usable) {
        // Unwritable data folder: logged by EnsureDataFolder; the run goes on with what is in memory.
        Log::Warning("Running without a usable data folder; progress will not be saved");
    }
    // A folder that exists is locked even when it cannot be written to (a full disk, a read-only
    // mount): its saves may come back, and another instance must not share it meanwhile.
    std::error_code folderCheck;
    if (boot.lockDataFolder && !ro.dataDir.empty() &&
        (usable || std::filesystem::exists(std::filesystem::symlink_status(ro.dataDir, folderCheck)))) {
        bool inUse = false;
        lock = ClaimDataFolder(ro.dataDir, inUse);
        if (!lock) {
            if (failure) *failure = inUse ? BootFailure::DataFolderInUse : BootFailure::CannotStart;
            return nullptr;
        }
    }

    // The lock is taken before the engine reads the preferences from the folder.
    auto engine = std::make_unique<Engine>(ro);
    if (lock) engine->HoldDataFolderLock(std::move(*lock));
    // The screen is known before anything is built, so scene 0 lays out for the real window.
    engine->screen.SetSize(boot.screenWidth, boot.screenHeight);
    const bool drawsNothing = !backends.render;
    InstallRuntimeSystems(*engine, std::move(backends));
    // Without a renderer of its own nobody sees the picture: build none (a headless run's results do
    // not depend on it).
    if (RenderSystem* renders = engine->GetSystem<RenderSystem>()) renders->SetDrawsNothing(drawsNothing);
    if (!engine->LoadBuildList()) return nullptr;
    if (engine->SceneCount() == 0) {
        Log::Error("The scene build list is empty; scene 0 is required");
        return nullptr;
    }
    if (failure) *failure = BootFailure::None;
    return engine;
}

}  // namespace kest
