// Shared kit records: the constant tag and animator parameter names, and three value ranges that
// authored components carry (a random whole number, a float span, a colour ramp).
#pragma once

#include "runtime/core/Math.h"
#include "runtime/core/Runtime.h"

struct Tags {
    static constexpr const char* PLAYER = "Player";
    static constexpr const char* AI = "AI";
    static constexpr const char* GROUND = "Ground";
};

struct Animations {
    static constexpr const char* SPEED = "Speed";
    static constexpr const char* ACTION_SPEED = "ActionSpeed";
    static constexpr const char* JUMP = "Jump";
    static constexpr const char* DEAD = "Die";
};

struct IntRange {
    int min = 0;
    int max = 0;
    // A uniformly random whole number with min <= n < max; min itself when the range is empty.
    int Value() const { return kest::Runtime::Current().random.Range(min, max); }
};

struct FloatRange {
    float min = 0;
    float max = 0;
    float Diff() const { return min < max ? max - min : 0.0f; }
};

struct ColorRange {
    kest::Color startColor = kest::Color::White();
    kest::Color endColor = kest::Color::White();
    kest::Color GetValueAtPercent(float value) const { return kest::Lerp(startColor, endColor, value); }
};
