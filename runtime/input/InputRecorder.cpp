/*
 * Appends to a recording whatever the wrapped source adds during a poll, and replays such a list
 * through a forward-only cursor.
 */
#include "runtime/input/InputRecorder.h"

namespace kest {

bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.position == b.position && a.fingerId == b.fingerId;
}

void RecordingInputSource::Poll(const InputClock& clock, InputEvents& out) {
    if (!inner) return;
    // `out` may already hold events; starting at this index keeps them out of the recording.
    const size_t before = out.Events().size();
    inner->Poll(clock, out);
    const auto& polled = out.Events();
    for (size_t i = before; i < polled.size(); ++i) events.push_back({clock.frame, polled[i]});
}

void PlaybackInputSource::Poll(const InputClock& clock, InputEvents& out) {
    while (next < events.size() && events[next].frame <= clock.frame) out.Add(events[next++].event);
}

}  // namespace kest
