// RunnerCamera: the runner scene's camera rig. After every update it follows the current level's
// player (RunnerLevel::instance): its x damped, its height and distance exactly, at `offset`.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

class RunnerCamera : public kest::Component {
public:
    kest::Vec3 offset{0, 6, -7};
    void LateUpdate() override;
};
