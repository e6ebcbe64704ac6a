// Gestures: the classification rules that turn two pointer positions into a swipe, and a press
// duration into a tap, shared by every gesture detector above the input layer. Pure functions: they
// read no input state, so detectors decide when to call them (on release, while a touch moves).
// Positions are screen pixels, origin at the bottom left, y up.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/core/Math.h"

namespace kest {

enum class SwipeDirection { Up = 0, Down = 1, Left = 2, Right = 3 };

std::string_view SwipeDirectionName(SwipeDirection direction);

// The swipe from `from` to `to`, or none when neither axis moved more than `minDistance` pixels.
// The longer axis decides; a diagonal (equal axes) counts as horizontal.
std::optional<SwipeDirection> ClassifySwipe(Vec2 from, Vec2 to, float minDistance);

// A press counts as a tap once at least `threshold` seconds were held (no upper limit).
inline bool IsTap(float heldSeconds, float threshold) {
    return heldSeconds >= threshold;
}

}  // namespace kest
