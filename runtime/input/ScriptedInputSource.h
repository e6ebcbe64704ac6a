// ScriptedInputSource: a timeline of presses, moves, drags and releases (and touches) for tests and
// scripted runs. Each step is due at a frame number (the runtime's frame count during that frame; the
// first frame is 0) or at a real time in seconds (due on the first frame whose real time has reached
// it). On each poll every step that has come due is reported, in the order the steps were added.
// Builders return the source so a script reads as one chain; frame and time steps may be mixed.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/input/InputSource.h"

namespace kest {

class ScriptedInputSource : public InputSource {
public:
    struct When {
        static When Frame(int64_t frame) { return {frame, -1}; }
        static When Seconds(double seconds) { return {-1, seconds}; }
        int64_t frame = -1;
        double seconds = -1;
    };

    ScriptedInputSource& Press(When when, Vec2 position);
    ScriptedInputSource& Move(When when, Vec2 position);
    ScriptedInputSource& Release(When when, Vec2 position);
    // Press at `fromFrame` on `from`, a move on every frame in between along the straight line, and a
    // release at `toFrame` on `to` (toFrame after fromFrame; otherwise press and release share a frame).
    ScriptedInputSource& Drag(int64_t fromFrame, int64_t toFrame, Vec2 from, Vec2 to);
    // A press and release in one frame: a click that is never held.
    ScriptedInputSource& Click(When when, Vec2 position);

    ScriptedInputSource& TouchDown(When when, int fingerId, Vec2 position);
    ScriptedInputSource& TouchMove(When when, int fingerId, Vec2 position);
    ScriptedInputSource& TouchUp(When when, int fingerId, Vec2 position);
    ScriptedInputSource& TouchCancel(When when, int fingerId);

    // True when every step has been reported.
    bool Finished() const;
    void Poll(const InputClock& clock, InputEvents& out) override;

private:
    struct Step {
        When when;
        InputEvent event;
        bool done = false;
    };
    ScriptedInputSource& Add(When when, InputEvent event);
    std::vector<Step> steps;
};

}  // namespace kest
