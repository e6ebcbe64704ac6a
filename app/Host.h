// The hosts of a run: boot the runtime in the order the game needs, drive the frame loop and shut
// down. `RunHeadless` is the windowless host (null renderer, null audio, fixed time step) used by
// tests, screenshots and batch simulation; `RunWindowed` (WindowHost.cpp) opens the SDL window with
// the GL renderer, sound and mouse and touch input, or renders offscreen with --offscreen, and falls
// back to the headless host when there is no display.
// Both boot through BootRuntime, so they start the game the same way.
#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace kest {

class Runtime;
class InputSource;
class RenderBackend;
class AudioBackend;

// What a host plugs into the runtime; empty members mean the null/idle ones.
struct HostBackends {
    std::unique_ptr<InputSource> input;
    std::unique_ptr<RenderBackend> render;
    std::unique_ptr<AudioBackend> audio;
    int screenWidth = 1080;  // pixels, set before scene 0 loads
    int screenHeight = 1920;
};

// The start-up every host shares: asset folder check, data folder, the runtime with its frame systems
// (input, UI events, physics, sound, effects and rendering, in that frame order), the build list,
// then scene 0. nullptr with `exitCode` set (the reason logged) when the game cannot start.
std::unique_ptr<Runtime> BootRuntime(const AppOptions& options, HostBackends backends, int& exitCode);

// Answers the process exit code.
int RunHeadless(const AppOptions& options);
int RunWindowed(const AppOptions& options);

}  // namespace kest
