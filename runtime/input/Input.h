// Input: the primary pointer and the touches as game code sees them during a frame. It is a runtime
// service (a frame system): in the frame's input stage (PollInput, before any physics step or update)
// it starts a new input frame, polls its source and applies the events, so every component sees the
// same state for the whole frame.
//
// Game code reads it through Input::Current(), which answers the current runtime's Input, or an idle
// input (nothing held, no touches) when none is installed, so code that only reads input never needs
// a null check. The host installs one with Input::Install(runtime, source) before the other systems.
//
// The primary pointer is the mouse's first button, or the first finger down while no pointer is held
// (when `touchesDrivePointer`); it is released when that finger lifts or is cancelled.
// Per frame: PointerDown is true on the frame of the press, PointerUp on the frame of the release,
// PointerHeld from the press frame up to the frame before the release. Touches keep their phase for
// one frame: Began on the frame the finger went down, Moved or Stationary after, and Ended or Canceled
// on the frame it went away, after which the touch leaves the list.
#pragma once

#include <memory>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/InputSource.h"

namespace kest {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

class Input : public FrameSystem {
public:
    explicit Input(std::unique_ptr<InputSource> source = nullptr) : source(std::move(source)) {}
    // Adds an Input to the runtime (with `source`), or answers the one already there (replacing its
    // source when one is given).
    static Input& Install(Runtime& runtime, std::unique_ptr<InputSource> source = nullptr);
    static const Input& Current();

    void SetSource(std::unique_ptr<InputSource> value) { source = std::move(value); }
    InputSource* Source() const { return source.get(); }

    bool PointerHeld() const { return pointerHeld; }
    bool PointerDown() const { return pointerDown; }
    bool PointerUp() const { return pointerUp; }
    Vec2 PointerPosition() const { return pointerPosition; }
    // The mouse wheel's scroll this frame in screen pixels (up positive), 0 without one.
    float WheelScroll() const { return wheelScroll; }

    int TouchCount() const { return static_cast<int>(touches.size()); }
    // Index out of range: logged, answers a default touch.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches; }

    bool touchesDrivePointer = true;

    // The input stage: a new input frame, the source's events applied.
    void PollInput(float realDelta) override;
    // The two halves of the stage, for hosts and tests that feed events themselves.
    void BeginFrame();
    void Apply(const InputEvents& events);

private:
    void Apply(const InputEvent& e);
    Touch* ActiveTouch(int fingerId);
    void Press(Vec2 p);
    void Release(Vec2 p);

    std::unique_ptr<InputSource> source;
    InputEvents pending;
    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
    Vec2 pointerPosition{0};
    float wheelScroll = 0;
    int pointerFinger = -1;  // the finger driving the pointer, -1 for the mouse or none
    std::vector<Touch> touches;
};

}  // namespace kest
