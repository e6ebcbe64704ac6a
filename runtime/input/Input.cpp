#include "runtime/input/Input.h"

#include <algorithm>

#include "runtime/core/Log.h"

namespace kest {

Input& Input::Install(Runtime& runtime, std::unique_ptr<InputSource> source) {
    if (auto* existing = runtime.GetSystem<Input>()) {
        // A null source leaves the installed one in place, so a repeated Install cannot switch
        // input off.
        if (source) existing->SetSource(std::move(source));
        return *existing;
    }
    return runtime.AddSystem(std::make_unique<Input>(std::move(source)));
}

const Input& Input::Current() {
    // Shared fallback that is never polled, so callers can read an idle pointer without checking
    // for a runtime.
    static const Input idle;
    if (Runtime::HasCurrent())
        if (const Input* in = Runtime::Current().GetSystem<Input>()) return *in;
    return idle;
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) {
        Log::Error(Str("Input.GetTouch: index ", index, " is out of range (", TouchCount(), " touches)"));
        return {};
    }
    return touches[static_cast<size_t>(index)];
}

void Input::PollInput(float realDelta) {
    // Runs even without a source, so the down and up flags last one frame only.
    BeginFrame();
    if (!source) return;
    InputClock clock;
    if (Runtime::HasCurrent()) {
        const TimeState& t = Runtime::Current().time;
        clock = {t.frameCount, t.unscaledTime, realDelta};
    }
    pending.Clear();
    source->Poll(clock, pending);
    Apply(pending);
}

void Input::BeginFrame() {
    pointerDown = false;
    pointerUp = false;
    wheelScroll = 0;
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
}

void Input::Apply(const InputEvents& events) {
    for (const InputEvent& e : events.Events()) Apply(e);
}

Touch* Input::ActiveTouch(int fingerId) {
    // Finished touches are skipped, so a finger that lifts and lands again within one poll gets a
    // second entry.
    for (Touch& t : touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

void Input::Press(Vec2 p) {
    pointerPosition = p;
    if (pointerHeld) return;  // a second press while held is only a move
    pointerHeld = true;
    pointerDown = true;
}

void Input::Release(Vec2 p) {
    pointerPosition = p;
    // A release without a press moves the pointer but raises no up flag. A press and release in
    // one poll leave both flags set and the pointer not held.
    if (!pointerHeld) return;
    pointerHeld = false;
    pointerUp = true;
    pointerFinger = -1;
}

void Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    const bool drivesPointer = touchesDrivePointer && pointerHeld && pointerFinger == e.fingerId;
    switch (e.kind) {
        case K::PointerDown:
            Press(e.position);
            break;
        case K::PointerMove:
            pointerPosition = e.position;
            break;
        case K::PointerUp:
            Release(e.position);
            break;
        case K::Wheel:
            wheelScroll += e.position.y;
            break;
        case K::TouchDown:
            if (Touch* t = ActiveTouch(e.fingerId)) {  // a repeated down is a move
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                break;
            }
            touches.push_back({e.fingerId, e.position, Vec2(0), TouchPhase::Began});
            if (touchesDrivePointer && !pointerHeld) {
                Press(e.position);
                pointerFinger = e.fingerId;
            }
            break;
        case K::TouchMove:
            if (Touch* t = ActiveTouch(e.fingerId)) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                if (drivesPointer) pointerPosition = e.position;
            }
            break;
        case K::TouchUp:
        case K::TouchCancel:
            if (Touch* t = ActiveTouch(e.fingerId)) {
                const Vec2 p = e.kind == K::TouchUp ? e.position : t->position;
                t->deltaPosition += p - t->position;
                t->position = p;
                t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                if (drivesPointer) Release(p);
            }
            break;
    }
}

}  // namespace kest
