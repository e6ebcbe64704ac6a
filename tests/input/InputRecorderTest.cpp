// The input recorder passes its source's events through unchanged and keeps them with their frame;
// playback reports them again in the same frames and order.
#include <gtest/gtest.h>

#include "runtime/input/InputRecorder.h"
#include "runtime/input/ScriptedInputSource.h"

using namespace kest;

namespace {

std::vector<std::vector<InputEvent>> PollFrames(InputSource& s, int frames) {
    std::vector<std::vector<InputEvent>> out;
    for (int f = 0; f < frames; ++f) {
        InputEvents events;
        s.Poll({f, f / 60.0, 1 / 60.0f}, events);
        out.push_back(events.Events());
    }
    return out;
}

std::unique_ptr<ScriptedInputSource> Script() {
    auto s = std::make_unique<ScriptedInputSource>();
    s->Drag(2, 5, {0, 0}, {30, 30}).Click(ScriptedInputSource::When::Frame(5), {1, 1});
    return s;
}

TEST(InputRecorder, PlaybackReportsTheRecordedEventsInTheirFrames) {
    RecordingInputSource recorder(Script());
    auto direct = Script();
    const auto live = PollFrames(recorder, 8);
    EXPECT_EQ(live, PollFrames(*direct, 8));  // passed through unchanged
    ASSERT_EQ(recorder.Events().size(), 6u);  // down, moves on frames 3 and 4, up, the click's down and up
    EXPECT_EQ(recorder.Events().front().frame, 2);
    PlaybackInputSource playback(recorder.EventList());
    EXPECT_EQ(PollFrames(playback, 8), live);
    EXPECT_TRUE(playback.Finished());
}

}  // namespace
