#include "app/Host.h"

#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/Input.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/storage/DataFolder.h"
#include "runtime/ui/UIEventSystem.h"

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

// The frame systems, in the order the frame runs them: input, then the UI's layout and pointer events
// (which read the input just polled), physics, sound (late, positions final), effects, rendering.
void InstallSystems(Runtime& rt, HostBackends& b) {
    Input::Install(rt, std::move(b.input));
    UIEventSystem& ui = rt.AddSystem(std::make_unique<UIEventSystem>());
    // The primary pointer of the input layer is the UI's pointer 0.
    ui.SetPointerSource([](std::vector<PointerState>& out) {
        const Input& in = Input::Current();
        out.push_back({0, in.PointerPosition(), in.PointerDown(), in.PointerHeld(), in.PointerUp()});
    });
    rt.AddSystem(std::make_unique<PhysicsWorld>());
    AudioSystem::Install(rt, std::move(b.audio));
    RenderSystem::Install(rt, std::move(b.render));
}

// Start-up of the template and the game that must run before scene 0 is built (registration lists,
// services, configuration). Nothing yet.
void BeforeSceneZero(Runtime&, const AppOptions&) {}

// Start-up that needs scene 0's objects to exist, before the first frame runs. Nothing yet.
void AfterSceneZero(Runtime&, const AppOptions&) {}

}  // namespace

std::unique_ptr<Runtime> BootRuntime(const AppOptions& o, HostBackends backends, int& exitCode) {
    exitCode = 2;
    const std::filesystem::path assets = ResolveAssets(o);
    if (!CheckAssetFolder(assets)) return nullptr;

    RuntimeOptions ro;
    ro.headless = !backends.render;
    ro.seed = o.seed;
    ro.assetDir = assets;
    ro.dataDir = ResolveDataFolder(o.dataDir);
    std::string error;
    if (ro.dataDir.empty() || !EnsureDataFolder(ro.dataDir, &error)) {
        // Unwritable data folder: logged by EnsureDataFolder; the run goes on with what is in memory.
        Log::Warning("Running without a usable data folder; progress will not be saved");
    }

    auto rt = std::make_unique<Runtime>(ro);
    rt->screen.SetSize(backends.screenWidth, backends.screenHeight);
    InstallSystems(*rt, backends);
    if (!rt->LoadBuildList()) return nullptr;
    if (rt->SceneCount() == 0) {
        Log::Error("The scene build list is empty; scene 0 is required");
        return nullptr;
    }
    BeforeSceneZero(*rt, o);
    if (!rt->LoadSceneNow(0)) {
        Log::Error(Str("Scene 0 (\"", rt->ScenePaths()[0], "\") could not be loaded"));
        return nullptr;
    }
    AfterSceneZero(*rt, o);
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
    auto rt = BootRuntime(o, HostBackends{}, exitCode);
    if (!rt) return exitCode;
    const int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    rt->RunFrames(frames);
    Log::Info(Str("Ran ", frames, " frames headless; game time ", rt->time.time, " s"));
    return 0;
}

}  // namespace kest
