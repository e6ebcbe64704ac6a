// Recording and playing back input: RecordingInputSource wraps the source a run really uses (the
// window, the bot, a script), passes every event through unchanged and keeps a copy stamped with the
// frame it was polled in; PlaybackInputSource reports such a list again, each event in the frame it
// was recorded in and in the same order. A replay feeds the game exactly the events the recorded run
// applied, which together with the seed and the fixed time step reproduces the run.
// Lifetime: the recorder owns the wrapped source; both are owned by Input like any source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/input/InputSource.h"

namespace kest {

struct RecordedEvent {
    int64_t frame = 0;
    InputEvent event;
};

bool operator==(const InputEvent& a, const InputEvent& b);
inline bool operator==(const RecordedEvent& a, const RecordedEvent& b) {
    return a.frame == b.frame && a.event == b.event;
}

class RecordingInputSource : public InputSource {
public:
    // `inner` may be null (no input, nothing recorded).
    explicit RecordingInputSource(std::unique_ptr<InputSource> inner) : inner(std::move(inner)) {}

    void Poll(const InputClock& clock, InputEvents& out) override;

    const std::vector<RecordedEvent>& Events() const { return events; }
    std::vector<RecordedEvent> EventList() const { return events; }
    InputSource* Inner() const { return inner.get(); }

private:
    std::unique_ptr<InputSource> inner;
    std::vector<RecordedEvent> events;
};

class PlaybackInputSource : public InputSource {
public:
    // `events` in frame order (as recorded); an event out of order is reported on the next poll
    // after its frame, never skipped.
    explicit PlaybackInputSource(std::vector<RecordedEvent> events) : events(std::move(events)) {}

    void Poll(const InputClock& clock, InputEvents& out) override;
    bool Finished() const { return next >= events.size(); }

private:
    std::vector<RecordedEvent> events;
    size_t next = 0;
};

}  // namespace kest
