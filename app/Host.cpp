#include "app/Host.h"

#include <cstdio>

#include "app/Systems.h"
#include "core/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/storage/DataFolder.h"

namespace kest {
namespace {
constexpr int kDefaultHeadlessFrames = 600;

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
}  // namespace

int RunHeadless(const AppOptions& o) {
    const std::filesystem::path assets = ResolveAssets(o);
    if (!CheckAssetFolder(assets)) return 2;

    RuntimeOptions ro;
    ro.headless = true;
    ro.seed = o.seed;
    ro.assetDir = assets;
    ro.dataDir = ResolveDataFolder(o.dataDir);
    std::string error;
    if (ro.dataDir.empty() || !EnsureDataFolder(ro.dataDir, &error)) {
        // Unwritable data folder: logged by EnsureDataFolder; the run goes on with what is in memory.
        Log::Warning("Running without a usable data folder; progress will not be saved");
    }

    Runtime rt(ro);
    InstallRuntimeSystems(rt);
    if (!rt.LoadBuildList()) return 2;
    if (rt.SceneCount() == 0) {
        Log::Error("The scene build list is empty; scene 0 is required");
        return 2;
    }
    // The template root exists before scene 0, so every scene object can reach the modules.
    if (!KestTemplate::Initialize()) return 2;
    if (!rt.LoadSceneNow(0)) {
        Log::Error(Str("Scene 0 (\"", rt.ScenePaths()[0], "\") could not be loaded"));
        return 2;
    }
    // Default configurations, after scene 0's objects exist and before any first frame.
    KestTemplateSetup::Setup();
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    rt.RunFrames(frames);
    Log::Info(Str("Ran ", frames, " frames headless; game time ", rt.time.time, " s"));
    return 0;
}

int RunWindowed(const AppOptions&) {
    std::fprintf(stderr,
                 "kest-paint: the window is not built yet in this version; run with --headless "
                 "(see --help)\n");
    return 3;
}

}  // namespace kest
