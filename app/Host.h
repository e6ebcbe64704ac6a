// The host of a run: boots the runtime in the order the game needs, drives the frame loop and shuts
// down. `RunHeadless` is the windowless host (null renderer, null audio, fixed time step) used by
// tests, screenshots and batch simulation; the windowed host lives beside it once the window exists.
#pragma once

#include "app/CommandLine.h"

namespace kest {

// Answers the process exit code.
int RunHeadless(const AppOptions& options);
int RunWindowed(const AppOptions& options);

}  // namespace kest
