// The screen record: size in pixels, the safe area (the part not covered by notches or system bars),
// the sleep time-out and the pixel density. The host (window or headless) fills it; the game reads it.
#pragma once

#include "runtime/core/Math.h"

namespace kest {

struct ScreenState {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    int width = 1080;
    int height = 1920;
    Rect safeArea{0, 0, 1080, 1920};
    int sleepTimeout = SystemSetting;
    float dpi = 96;

    // A new size makes the whole screen safe; a host that knows of unsafe strips sets them after.
    void SetSize(int w, int h) {
        width = w;
        height = h;
        safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    }

    // The safe area from the unsafe strip along each edge, in pixels. A strip is clamped to what the
    // screen and the opposite strip leave, so the area never has a negative size.
    void SetSafeInsets(float top, float right, float bottom, float left) {
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const auto clamp = [](float v, float most) { return v < 0 ? 0 : (v > most ? most : v); };
        left = clamp(left, w);
        right = clamp(right, w - left);
        bottom = clamp(bottom, h);
        top = clamp(top, h - bottom);
        safeArea = {left, bottom, w - left - right, h - bottom - top};
    }
};

}  // namespace kest
