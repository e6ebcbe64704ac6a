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
};

// nullptr (the reason logged) when the asset folder is unusable or the build list is missing,
// malformed or empty. An unusable data folder is only a warning: the run keeps its state in memory.
// Headless (fixed time step) when no render backend is given.
std::unique_ptr<Engine> BootEngine(const EngineBoot& boot, SystemBackends backends);

}  // namespace kest
