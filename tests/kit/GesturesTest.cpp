// Gesture input: swipe classification by distance and direction, taps by held time, slides, the
// listener fan-out and the UI pointer listener.
#include "kit/input/Gestures.h"

#include <gtest/gtest.h>

#include "base/PointerEventListener.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/engine/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInputSource.h"
#include "runtime/ui/Graphic.h"

using namespace kest;

namespace {

// An empty expected value means that the movement is no swipe.
struct SwipeCase {
    Vec2 from, to;
    std::optional<SwipeDirection> expected;
};

TEST(ClassifySwipe, DirectionAndDistanceTable) {
    // One axis has to exceed the threshold alone: 20 and 20 make a diagonal of about 28 px and
    // still do not count. The larger axis then picks the direction, so (10, -50) is Down, and a
    // tie such as (30, -30) goes to the horizontal side. Y grows upward.
    const SwipeCase cases[] = {
        {{100, 100}, {120, 120}, std::nullopt},          // 20 px on both axes: not more than 20
        {{100, 100}, {100, 121}, SwipeDirection::Up},    // 21 straight up
        {{100, 100}, {130, 70}, SwipeDirection::Right},  // a diagonal counts as horizontal
        {{300, 300}, {500, 300}, SwipeDirection::Right}, {{300, 500}, {300, 100}, SwipeDirection::Down},
        {{300, 300}, {250, 290}, SwipeDirection::Left},  {{300, 300}, {310, 250}, SwipeDirection::Down},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifySwipe(c.from, c.to, 20), c.expected)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
}

class GestureTest : public ::testing::Test {
protected:
    // The gesture events are static and outlive a test, while the listeners here capture local
    // variables. Clearing them before and after keeps a later raise from calling into a finished
    // test.
    GestureTest() { ResetGestureEvents(); }
    ~GestureTest() override { ResetGestureEvents(); }
    // Installs a scripted source and returns a reference for adding steps. The reference is taken
    // before the move because ownership passes to Input, and it is good only as long as the
    // installed source lives.
    ScriptedInputSource& Script() {
        auto source = std::make_unique<ScriptedInputSource>();
        ScriptedInputSource& s = *source;
        Input::Install(rt, std::move(source));
        return s;
    }
    Engine rt;  // 1/60 s frames
};

TEST_F(GestureTest, MouseSwipeFiresOnReleaseInTheDirectionTheFingerMoved) {
    std::vector<SwipeData> seen;
    SwipeDetector::OnSwipe.AddListener([&](SwipeData d) { seen.push_back(d); });
    rt.CreateObject("Swipes").AddComponent<BasicSwipeDetector>();
    // The first drag falls 400 px, so it is a swipe downward.
    Script().Drag(1, 6, Vec2(300, 500), Vec2(300, 100)).Drag(10, 14, Vec2(300, 300), Vec2(310, 310));
    rt.RunFrames(20);
    ASSERT_EQ(seen.size(), 1u) << "the second drag is 10 px: no swipe";
    EXPECT_EQ(seen[0].Direction, SwipeDirection::Down);
    // Start and end are the press and release points in that order, not swapped.
    EXPECT_EQ(seen[0].StartPosition, Vec2(300, 500));
    EXPECT_EQ(seen[0].EndPosition, Vec2(300, 100));
}

TEST_F(GestureTest, TouchSwipeReportsTheFingersDirectionOncePerFlick) {
    std::vector<SwipeDirection> seen;
    SwipeDetector::OnSwipe.AddListener([&](SwipeData d) { seen.push_back(d.Direction); });
    rt.CreateObject("Swipes").AddComponent<SwipeDetector>();
    using When = ScriptedInputSource::When;
    // The finger has gone 60 px by frame 2 and then moves on by 10 and 2 px before it lifts. The
    // whole flick must still give a single report.
    Script()
        .TouchDown(When::Frame(1), 3, Vec2(200, 200))
        .TouchMove(When::Frame(2), 3, Vec2(200, 260))
        .TouchMove(When::Frame(3), 3, Vec2(200, 270))
        .TouchUp(When::Frame(4), 3, Vec2(200, 272));
    rt.RunFrames(8);
    EXPECT_EQ(seen, std::vector<SwipeDirection>{SwipeDirection::Up});
}

TEST_F(GestureTest, TapNeedsTheThresholdOfHeldFrameTime) {
    // Frames are relative to the start of each case. A hold of 4 frames, about 0.07 s, is too
    // short, and 7 frames, about 0.12 s, is enough. The hold of 300 frames, 5 s, shows that there
    // is no upper limit.
    struct Case {
        int pressFrame, releaseFrame;
        bool taps;
    };
    // 1/60 s frames: time accumulates from the frame after the press to the release frame.
    const Case cases[] = {{1, 1, false}, {1, 5, false}, {1, 8, true}, {1, 301, true}};
    int taps = 0;
    TapDetector::OnTap.AddListener([&] { ++taps; });
    rt.CreateObject("Taps").AddComponent<TapDetector>();
    ScriptedInputSource& s = Script();
    // The frame offset of the current case. All cases share one engine and one script, so each one
    // begins where the last ended: the second case starts at 3, presses on frame 4 and releases on
    // frame 8.
    int64_t at = 0;
    for (const Case& c : cases) {
        const int before = taps;
        s.Drag(at + c.pressFrame, at + c.releaseFrame, Vec2(10), Vec2(10));
        // Two frames past the release let the detector handle it before the taps are counted.
        const int64_t end = at + c.releaseFrame + 2;
        // RunFrames takes a number of frames, so the current frame count is subtracted from the
        // target frame.
        rt.RunFrames(static_cast<int>(end - rt.time.frameCount));
        EXPECT_EQ(taps - before, c.taps ? 1 : 0) << "held " << c.releaseFrame - c.pressFrame << " frames";
        at = end;
    }
}

// Reads the controller's Delta in its Update on one frame; made before the slide manager, so its
// Update runs first, after the frame's input and before the frame's slide report.
struct DeltaReader : Component {
    // Delta is not a plain getter: reading it also moves the point from which the next delta is
    // measured, so an extra reader changes what the slide report says.
    SlideController* controller = nullptr;
    int64_t onFrame = -1;
    // Starts at -1 so that a read that never happened cannot pass for a real delta.
    Vec2 read{-1};
    void Update() override {
        if (Time::FrameCount() == onFrame) read = controller->Delta();
    }
};

TEST_F(GestureTest, SlidesReportMovementFromThePressAndDeltaSinceTheLastReport) {
    std::vector<SlideData> seen;
    SlideController::OnSlide.AddListener([&](SlideData d) { seen.push_back(d); });
    // Created before the manager on purpose; with the order reversed, the report would take the
    // delta first and leave nothing for this reader.
    auto& reader = rt.CreateObject("Reader").AddComponent<DeltaReader>();
    auto& manager = rt.CreateObject("Slides").AddComponent<SlideInputManager>();
    reader.controller = &manager.slideController;
    reader.onFrame = 6;
    using When = ScriptedInputSource::When;
    Script()
        .Press(When::Frame(1), Vec2(100, 100))
        .Move(When::Frame(4), Vec2(130, 140))
        .Move(When::Frame(6), Vec2(160, 140))
        .Release(When::Frame(8), Vec2(160, 140));
    rt.RunFrames(3);  // press frame and two still frames
    ASSERT_EQ(seen.size(), 2u);
    for (const SlideData& d : seen) {
        EXPECT_EQ(d.movement, Vec2(0));
        // Without movement the normalized vector is zero as well, not the result of dividing by a
        // zero length.
        EXPECT_EQ(d.normalizedMovement, Vec2(0));
        EXPECT_EQ(d.delta, Vec2(0));
    }
    rt.RunFrames(2);
    // From (100, 100) to (130, 140) is (30, 40). The length is 50, so the normalized vector is
    // (0.6, 0.8).
    EXPECT_EQ(seen.back().movement, Vec2(30, 40));
    EXPECT_NEAR(glm::length(seen.back().normalizedMovement), 1, 1e-5);
    EXPECT_EQ(seen.back().delta, Vec2(30, 40));
    rt.RunFrames(2);
    // A read between reports: the next report's delta covers only the motion since the read.
    EXPECT_EQ(reader.read, Vec2(30, 0));
    // Movement is still measured from the press, 160 - 100 and 140 - 100. The reader had already
    // taken the 30 px of this frame, so the report's delta is zero.
    EXPECT_EQ(seen.back().movement, Vec2(60, 40));
    EXPECT_EQ(seen.back().delta, Vec2(0));
    rt.RunFrames(1);  // frame 7: still held
    // Counted in the last held frame, so that a report sent on release would show as one more.
    const size_t reports = seen.size();
    rt.RunFrames(3);
    EXPECT_EQ(seen.size(), reports) << "the release frame and after send nothing";
}

struct Recorder : MonoInputListener {
    std::vector<SwipeDirection> swipes;
    void OnSwipe(SwipeData d) override { swipes.push_back(d.Direction); }
};

TEST_F(GestureTest, InputManagerKeepsEachListenerOnceAndFansSwipesOut) {
    auto& obj = rt.CreateObjectUnderConstruction("Input");
    auto& manager = obj.AddComponent<InputManager>();
    manager.InputType = InputType::Swipe;
    auto& recorder = obj.AddComponent<Recorder>();
    recorder.InputManager = &manager;
    // Finishing the object subscribes the recorder to the manager it was given, so the explicit
    // Subscribe that follows is a repeat and the count stays at 1.
    rt.FinishConstruction(obj);
    manager.Subscribe(&recorder);
    EXPECT_EQ(manager.ListenerCount(), 1u);
    // This listener was never subscribed, so removing it must leave the others alone.
    Recorder absent;
    manager.Unsubscribe(&absent);
    EXPECT_EQ(manager.ListenerCount(), 1u);
    // Raised directly on the static event, without any input, to test just the path from the event
    // through the manager to its listeners.
    SwipeDetector::OnSwipe.Invoke(SwipeData{{0, 0}, {0, 50}, SwipeDirection::Up});
    EXPECT_EQ(recorder.swipes, std::vector<SwipeDirection>{SwipeDirection::Up});
    // A disabled listener takes itself off the manager, and a disabled manager in turn takes
    // itself off the static swipe event, so nothing stays registered at the end.
    recorder.SetEnabled(false);
    EXPECT_EQ(manager.ListenerCount(), 0u);
    manager.SetEnabled(false);
    EXPECT_EQ(SwipeDetector::OnSwipe.Count(), 0u);
}

TEST_F(GestureTest, DefaultListenerLogsWhatItHeard) {
    LogCapture log;
    MonoInputListener& l = rt.CreateObject("L").AddComponent<MonoInputListener>();
    // The position is logged with one decimal, so 12.34 becomes 12.3 and -5 becomes -5.0.
    l.OnSlide(SlideData{{12.34f, -5}, {}, {}});
    l.OnSwipe(SwipeData{{}, {}, SwipeDirection::Left});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Slide detected: (12.3, -5.0)"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Swipe detected: Left"));
}

TEST_F(GestureTest, PointerListenerTracksOnePointerAndReleasesItWhenDisabled) {
    auto& listener = rt.CreateObject("Area").AddComponent<PointerEventListener>();
    // The component brings its own Graphic; nothing in the test adds one.
    EXPECT_NE(listener.GetComponent<Graphic>(), nullptr) << "an invisible graphic takes the hits";
    std::vector<std::string> seen;
    listener.PointerDown.AddListener(
        [&](const PointerEventData& d) { seen.push_back("down " + std::to_string(d.pointerId)); });
    listener.PointerDrag.AddListener(
        [&](const PointerEventData& d) { seen.push_back("drag " + std::to_string(d.pointerId)); });
    listener.PointerUp.AddListener(
        [&](const PointerEventData& d) { seen.push_back("up " + std::to_string(d.pointerId)); });

    listener.SetEnabled(false);
    listener.SetEnabled(true);
    EXPECT_TRUE(seen.empty()) << "disabled with no pointer held: nothing";

    PointerEventData a, b;
    a.pointerId = 4;
    b.pointerId = 9;
    // From here the listener belongs to pointer 4, and events of pointer 9 are dropped until it is
    // free again.
    listener.OnPointerDown(a);
    listener.OnDrag(b);  // another pointer: ignored
    listener.OnPointerUp(b);
    listener.OnDrag(a);
    // Disabling while a pointer is held sends the missing up event, so whoever heard the down is
    // not left waiting. The second call finds no pointer held, so there is just one up.
    listener.SetEnabled(false);
    listener.SetEnabled(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 4", "drag 4", "up 4"}));
    EXPECT_EQ(listener.pointerId, PointerEventListener::NULL_POINTER_ID);
}

}  // namespace
