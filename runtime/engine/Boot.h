// The start-up every host shares below the template: check the asset folder, resolve and prepare the
// data folder, make the Engine with its systems (InstallRuntimeSystems) and the screen size, and read
// the scene build list. The host then creates the template root and loads scene 0 itself, since the
// engine knows nothing of the template. Called once per run by app/Host.cpp's BootRuntime.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"

namespace kest {

struct EngineBoot {
    std::filesystem::path assetDir;  // holds scenes/ and resources/; empty: the build's default
    std::filesystem::path dataDir;   // empty: the user's data folder (ResolveDataFolder)
    uint64_t seed = 12345;
    int screenWidth = 1080;          // pixels, known before anything is built
    int screenHeight = 1920;
    // Take the data folder's lock, so a second game on the same folder cannot overwrite this one's
    // progress. Off only for tools that run beside a game on a copy.
    bool lockDataFolder = true;
};

enum class BootFailure { None, CannotStart, DataFolderInUse };

// nullptr (the reason logged, and `failure` set when given) when the asset folder is unusable, the
// build list is missing, malformed or empty, or the data folder's lock cannot be taken (another process
// holds it: DataFolderInUse; a folder where no lock file can be made, or a file in the folder's place:
// CannotStart). A folder that exists but cannot be written is locked and only a warning: the run keeps
// its state in memory, and every save it tries fails (logged). With the lock taken,
// temporary files that a killed save left in the folder are removed. Headless (fixed time step) when
// no render backend is given; such a run draws nothing (RenderSystem::SetDrawsNothing).
std::unique_ptr<Engine> BootEngine(const EngineBoot& boot, SystemBackends backends,
                                   BootFailure* failure = nullptr);

}  // namespace kest
