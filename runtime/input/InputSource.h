// Where input comes from: an InputSource is polled once per frame, in the frame's input stage, and
// reports what happened since the last poll as a list of events (InputEvents). Sources: the scripted
// source (tests: a timeline), the bot source (the paint game's computer player drives the pointer),
// and later the window. Events are applied in the order given, so a press and a release in one poll
// make a click that lasts zero frames (down and up both true in that frame, never held).
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {

struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Wheel
    };
    Kind kind;
    // Screen pixels, origin bottom-left, y up. A Wheel event's y is the scroll in screen pixels (up is
    // positive: the content beneath the pointer moves down to show what is above); it scrolls what lies
    // under the pointer's current position.
    Vec2 position{0};
    int fingerId = 0;  // touches only
};

class InputEvents {
public:
    void PointerDown(Vec2 p) { events.push_back({InputEvent::Kind::PointerDown, p, 0}); }
    void PointerMove(Vec2 p) { events.push_back({InputEvent::Kind::PointerMove, p, 0}); }
    void PointerUp(Vec2 p) { events.push_back({InputEvent::Kind::PointerUp, p, 0}); }
    void TouchDown(int fingerId, Vec2 p) { events.push_back({InputEvent::Kind::TouchDown, p, fingerId}); }
    void TouchMove(int fingerId, Vec2 p) { events.push_back({InputEvent::Kind::TouchMove, p, fingerId}); }
    void TouchUp(int fingerId, Vec2 p) { events.push_back({InputEvent::Kind::TouchUp, p, fingerId}); }
    void TouchCancel(int fingerId) { events.push_back({InputEvent::Kind::TouchCancel, Vec2(0), fingerId}); }
    void Wheel(float pixels) { events.push_back({InputEvent::Kind::Wheel, Vec2(0, pixels), 0}); }
    void Add(const InputEvent& e) { events.push_back(e); }

    const std::vector<InputEvent>& Events() const { return events; }
    void Clear() { events.clear(); }

private:
    std::vector<InputEvent> events;
};

// The moment of a poll: the runtime's frame number (0 for the first frame) and its real time, which
// already includes this frame's step.
struct InputClock {
    int64_t frame = 0;
    double realTime = 0;
    float realDelta = 0;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(const InputClock& clock, InputEvents& out) = 0;
};

}  // namespace kest
