/*
 * Builds a list of timed steps through chained calls and turns the due ones into input events at
 * each poll. The public builders, Drag and Click included, all end in Add, which appends a step
 * not yet done. Poll marks a step done as it reports it, and Finished reads those marks.
 */
#include "runtime/input/ScriptedInputSource.h"

#include <algorithm>

namespace kest {

using K = InputEvent::Kind;

ScriptedInputSource& ScriptedInputSource::Add(When when, InputEvent event) {
    steps.push_back({when, event, false});
    return *this;
}

ScriptedInputSource& ScriptedInputSource::Press(When w, Vec2 p) {
    return Add(w, {K::PointerDown, p, 0});
}
ScriptedInputSource& ScriptedInputSource::Move(When w, Vec2 p) {
    return Add(w, {K::PointerMove, p, 0});
}
ScriptedInputSource& ScriptedInputSource::Release(When w, Vec2 p) {
    return Add(w, {K::PointerUp, p, 0});
}
ScriptedInputSource& ScriptedInputSource::Click(When w, Vec2 p) {
    return Press(w, p).Release(w, p);
}

ScriptedInputSource& ScriptedInputSource::Drag(int64_t fromFrame, int64_t toFrame, Vec2 from, Vec2 to) {
    toFrame = std::max(toFrame, fromFrame);
    Press(When::Frame(fromFrame), from);
    const double span = static_cast<double>(toFrame - fromFrame);
    // The press and release cover the end frames. For frames 10 to 14 the span is 4, so moves land
    // on 11, 12 and 13 at t = 0.25, 0.5 and 0.75. When both frames are equal the loop never runs,
    // so a zero span is never divided by.
    for (int64_t f = fromFrame + 1; f < toFrame; ++f) {
        const float t = static_cast<float>(static_cast<double>(f - fromFrame) / span);
        Move(When::Frame(f), from + (to - from) * t);
    }
    return Release(When::Frame(toFrame), to);
}

ScriptedInputSource& ScriptedInputSource::TouchDown(When w, int id, Vec2 p) {
    return Add(w, {K::TouchDown, p, id});
}
ScriptedInputSource& ScriptedInputSource::TouchMove(When w, int id, Vec2 p) {
    return Add(w, {K::TouchMove, p, id});
}
ScriptedInputSource& ScriptedInputSource::TouchUp(When w, int id, Vec2 p) {
    return Add(w, {K::TouchUp, p, id});
}
ScriptedInputSource& ScriptedInputSource::TouchCancel(When w, int id) {
    return Add(w, {K::TouchCancel, Vec2(0), id});
}

bool ScriptedInputSource::Finished() const {
    return std::all_of(steps.begin(), steps.end(), [](const Step& s) { return s.done; });
}

void ScriptedInputSource::Poll(const InputClock& clock, InputEvents& out) {
    // A hair of slack on times, so a step at 0.5 s is due on the 30th frame of 1/60 s despite the
    // clock's rounding.
    for (Step& s : steps) {
        if (s.done) continue;
        // A frame of 0 or more marks a frame step, since Seconds leaves it at -1. Comparing with
        // >= still reports a step whose exact frame was never polled.
        const bool due =
            s.when.frame >= 0 ? clock.frame >= s.when.frame : clock.realTime + 1e-9 >= s.when.seconds;
        if (!due) continue;
        out.Add(s.event);
        s.done = true;
    }
}

}  // namespace kest
