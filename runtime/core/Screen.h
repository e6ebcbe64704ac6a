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

    void SetSize(int w, int h) {
        width = w;
        height = h;
        safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    }
};

}  // namespace kest
