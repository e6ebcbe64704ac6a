#include "runtime/input/WindowInputSource.h"

#include <SDL.h>

#include <algorithm>

namespace kest {
namespace {
constexpr float kWheelNotchUnits = 60;
}  // namespace

void WindowInputSource::SetSizes(int ww, int wh, int dw, int dh) {
    // A size below 1 is raised to 1, because FromWindow divides by the window size.
    windowWidth = static_cast<float>(std::max(ww, 1));
    windowHeight = static_cast<float>(std::max(wh, 1));
    drawableWidth = static_cast<float>(std::max(dw, 1));
    drawableHeight = static_cast<float>(std::max(dh, 1));
}

Vec2 WindowInputSource::FromWindow(float x, float y) const {
    return Vec2{x * drawableWidth / windowWidth, (windowHeight - y) * drawableHeight / windowHeight} -
           gameOrigin;
}

Vec2 WindowInputSource::FromNormalized(float x, float y) const {
    return Vec2{x * drawableWidth, (1.0f - y) * drawableHeight} - gameOrigin;
}

int WindowInputSource::FingerId(int64_t sdlFinger, bool create) {
    auto it = fingers.find(sdlFinger);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    // The smallest id not in use, so ids stay small as fingers come and go.
    int id = 0;
    // The increment runs once more after a free id is found, hence the step back below. With 0 and
    // 2 in use, the loop tests 0, then 1, and leaves id at 2, so 1 is returned.
    for (bool taken = true; taken; ++id)
        taken = std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == id; });
    --id;
    fingers[sdlFinger] = id;
    return id;
}

bool WindowInputSource::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            lastMouse = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseHeld) return false;  // a repeated edge (focus came back mid-press)
            mouseHeld = down;
            if (down)
                queued.PointerDown(lastMouse);
            else
                queued.PointerUp(lastMouse);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
            // One notch scrolls 60 window units; a flipped wheel reports the other sign.
            const float notches =
                static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            queued.Wheel(notches * kWheelNotchUnits * drawableHeight / windowHeight);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            lastMouse = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            queued.PointerMove(lastMouse);
            return true;
        case SDL_FINGERDOWN:
            queued.TouchDown(FingerId(e.tfinger.fingerId, true), FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION: {
            const int id = FingerId(e.tfinger.fingerId, false);
            if (id < 0) return false;
            queued.TouchMove(id, FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            const int id = FingerId(e.tfinger.fingerId, false);
            if (id < 0) return false;
            queued.TouchUp(id, FromNormalized(e.tfinger.x, e.tfinger.y));
            fingers.erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            if (mouseHeld) queued.PointerUp(lastMouse);
            mouseHeld = false;
            for (const auto& [sdlId, id] : fingers) queued.TouchCancel(id);
            fingers.clear();
            return true;
        default:
            return false;
    }
}

void WindowInputSource::Poll(const InputClock&, InputEvents& out) {
    for (const InputEvent& e : queued.Events()) out.Add(e);
    queued.Clear();
}

}  // namespace kest
