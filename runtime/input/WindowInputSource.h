// WindowInputSource: the window's mouse and touch events as input events. The window host hands every
// SDL event it polls to HandleEvent (which takes the mouse, touch and focus events and ignores the
// rest) and keeps SetSizes current; the input layer's Poll then takes what gathered since the last
// frame, in the order it happened.
//
// Positions become screen pixels of the drawable (HiDPI: window units are scaled by drawable / window
// size), origin bottom left, y up. The left mouse button is the pointer; the mouse events SDL makes up
// from touches are dropped, since the touches themselves drive the pointer. When the window loses
// focus, a held mouse button is released and live touches are cancelled, as their ends may never come.
// The mouse wheel becomes Wheel events of 60 window units a notch.
#pragma once

#include <cstdint>
#include <map>

#include "runtime/input/InputSource.h"

union SDL_Event;

namespace kest {

class WindowInputSource : public InputSource {
public:
    // The window's size in window units and its drawable's in pixels.
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // The game's screen corner in drawable pixels when it is letterboxed in a wider window; positions
    // are then relative to it (and may fall outside the game, on the bars).
    void SetGameOrigin(Vec2 origin) { gameOrigin = origin; }
    // Answers true when the event was taken as input.
    bool HandleEvent(const SDL_Event& event);
    void Poll(const InputClock& clock, InputEvents& out) override;

private:
    Vec2 FromWindow(float x, float y) const;
    Vec2 FromNormalized(float x, float y) const;
    int FingerId(int64_t sdlFinger, bool create);

    InputEvents queued;
    float windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
    Vec2 gameOrigin{0};
    bool mouseHeld = false;
    Vec2 lastMouse{0};
    std::map<int64_t, int> fingers;  // SDL finger id -> ours
};

}  // namespace kest
