// Ease: the easing curves a tween can follow, as a progress mapping from 0..1 (time fraction) to an
// eased fraction (0 at the start, 1 at the end; back and elastic kinds overshoot on the way).
// Called by the tweening service every step; pure functions, usable anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kest {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// What a tween uses when its caller picks no easing.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// The eased fraction for a time fraction t in 0..1 (t outside is clamped). Ends are exact: 0 -> 0, 1 -> 1.
float EaseProgress(Ease ease, float t);

// "OutQuad" and so on, as the enumerators are spelt; "?" for a value outside the enumeration.
const char* EaseName(Ease ease);
// The reverse of EaseName, for authored assets; none for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace kest
