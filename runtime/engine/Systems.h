// The runtime layers a run of the game needs, installed in the order the frame needs them: input
// first (so the UI event system reads this frame's pointer), then the UI event system, physics,
// rendering (with particles, trails and quality levels), sound and haptics. Both hosts and the
// whole-game tests call it right after making the Engine (whose tweening service is already the
// first system, so tweens step before the effects and sound in the AfterLateUpdate stage).
#pragma once

#include <memory>

#include "runtime/audio/AudioSystem.h"
#include "runtime/input/InputSource.h"
#include "runtime/render/RenderBackend.h"

namespace kest {
class Runtime;

struct SystemBackends {
    std::unique_ptr<InputSource> input;      // null: no input at all (idle pointer)
    std::unique_ptr<RenderBackend> render;   // null: the null renderer
    std::unique_ptr<AudioBackend> audio;     // null: the null sound output
};

void InstallRuntimeSystems(Runtime& rt, SystemBackends backends = {});
}  // namespace kest
