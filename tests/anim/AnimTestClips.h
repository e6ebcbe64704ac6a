// Small clips for the animation tests.
#pragma once

#include <memory>

#include "runtime/anim/AnimationClip.h"

namespace kest::test {

// Moves the object's x from 0 to `distance` over `length` seconds.
inline std::unique_ptr<AnimationClip> MoveClip(const char* name, float length, float distance = 100,
                                               bool loop = false) {
    auto clip = std::make_unique<AnimationClip>(name, length, loop);
    clip->AddTrack("", AnimProperty::LocalPosition, {{0, Vec4(0)}, {length, Vec4(distance, 0, 0, 0)}});
    return clip;
}

}  // namespace kest::test
