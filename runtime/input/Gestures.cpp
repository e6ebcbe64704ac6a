/*
 * Classifies a pointer movement by its longer axis and names the resulting direction.
 */
#include "runtime/input/Gestures.h"

#include <cmath>

namespace kest {

std::string_view SwipeDirectionName(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Up:
            return "Up";
        case SwipeDirection::Down:
            return "Down";
        case SwipeDirection::Left:
            return "Left";
        case SwipeDirection::Right:
            return "Right";
    }
    // Reached only by a value cast from outside the four enumerators.
    return "Unknown";
}

std::optional<SwipeDirection> ClassifySwipe(Vec2 from, Vec2 to, float minDistance) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Moving exactly minDistance is not enough. With a minimum of 50, (30, -80) passes on its
    // vertical part and gives Down, while (60, 60) fails the strict comparison below and gives
    // Right.
    if (!(std::fabs(dy) > minDistance) && !(std::fabs(dx) > minDistance)) return std::nullopt;
    if (std::fabs(dy) > std::fabs(dx)) return dy > 0 ? SwipeDirection::Up : SwipeDirection::Down;
    return dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
}

}  // namespace kest
