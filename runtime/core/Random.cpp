/*
 * Draws numbers and points from one shared engine, so each draw shifts those that follow.
 */
#include "runtime/core/Random.h"

#include <cmath>

namespace kest {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(engine);
}

int Random::RangeInclusive(int min, int max) {
    if (max < min) return min;
    std::uniform_int_distribution<int> d(min, max);
    return d(engine);
}

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    const uint64_t bits = engine() >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vec2 Random::InsideUnitCircle() {
    const float angle = Range(0.0f, 6.28318530718f);
    // Area grows with the square of the radius, so the root keeps points from crowding the centre:
    // 0.25 gives radius 0.5, a quarter of the area.
    const float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vec3 Random::InsideUnitSphere() {
    // Rejects points of the cube outside the sphere, so the number of draws varies.
    while (true) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace kest
