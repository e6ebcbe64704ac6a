/*
 * Checks how scripted or computed input turns into the pointer and touch state that components
 * read. A source is installed into a runtime, each step polls it once, and the tests then read the
 * state through Input::Current(). Down, up and touch phases describe a single frame, so they must
 * be read after the step they belong to and before the next one. The frame numbers in the scripts
 * count from the runtime's first step, which is frame 0.
 */
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/input/BotInputSource.h"
#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInputSource.h"

using namespace kest;

namespace {
using When = ScriptedInputSource::When;

// What a component saw of the pointer in its Update, frame by frame.
struct PointerProbe : Component {
    struct Seen {
        bool down, held, up;
        Vec2 position;
    };
    // One entry per Update, so the index equals the frame number as long as the probe is created
    // before the first step.
    std::vector<Seen> frames;
    void Update() override {
        const Input& in = Input::Current();
        frames.push_back({in.PointerDown(), in.PointerHeld(), in.PointerUp(), in.PointerPosition()});
    }
};

class InputTest : public ::testing::Test {
protected:
    // Install takes ownership of the source, so the reference is taken before the move. It stays
    // usable while that source is installed, which lets a test add its steps after the call.
    ScriptedInputSource& Script() {
        auto source = std::make_unique<ScriptedInputSource>();
        ScriptedInputSource& s = *source;
        Input::Install(rt, std::move(source));
        return s;
    }
    Runtime rt;
};
}  // namespace

// The drag presses on frame 2, moves on frames 3 and 4 and releases on frame 5. Its path is split
// into three equal parts of (20, -20), giving (120, 80) and then (140, 60). On the release frame
// `held` is already false, and the position stays at the last point afterwards.
TEST_F(InputTest, ScriptedPressHeldAndReleaseLandOnTheirFrames) {
    Script().Drag(2, 5, Vec2(100, 100), Vec2(160, 40));
    auto& probe = rt.CreateObject("probe").AddComponent<PointerProbe>();
    rt.RunFrames(7);
    ASSERT_EQ(probe.frames.size(), 7u);
    const struct {
        bool down, held, up;
        Vec2 position;
    } expected[] = {
        {false, false, false, Vec2(0, 0)},    {false, false, false, Vec2(0, 0)},
        {true, true, false, Vec2(100, 100)},  {false, true, false, Vec2(120, 80)},
        {false, true, false, Vec2(140, 60)},  {false, false, true, Vec2(160, 40)},
        {false, false, false, Vec2(160, 40)},
    };
    for (size_t f = 0; f < 7; ++f) {
        EXPECT_EQ(probe.frames[f].down, expected[f].down) << "frame " << f;
        EXPECT_EQ(probe.frames[f].held, expected[f].held) << "frame " << f;
        EXPECT_EQ(probe.frames[f].up, expected[f].up) << "frame " << f;
        // Compared with a tolerance because the points between the ends are interpolated in
        // floating point.
        EXPECT_NEAR(glm::distance(probe.frames[f].position, expected[f].position), 0.0f, 1e-3f)
            << "frame " << f;
    }
}

// Steps given in seconds fire on the first frame whose time has reached them. The first step
// already counts as 1/60 s, so 0.5 s falls on the 30th step, which is frame 29, and 0.55 s on
// frame 32.
TEST_F(InputTest, TimedStepsAndZeroFrameClicks) {
    Script()
        .Press(When::Seconds(0.5), Vec2(10, 10))
        .Release(When::Seconds(0.55), Vec2(10, 10))
        .Click(When::Frame(40), Vec2(5, 5));
    const Input& in = Input::Current();
    rt.RunFrames(29);  // frames 0..28, real time 29/60 s
    EXPECT_FALSE(in.PointerHeld());
    rt.Step();  // 30/60 s = 0.5 s
    EXPECT_TRUE(in.PointerDown());
    rt.RunFrames(3);  // 33/60 s = 0.55 s
    EXPECT_TRUE(in.PointerUp());
    rt.RunFrames(8);  // frames 33..40
    EXPECT_TRUE(in.PointerDown());
    EXPECT_TRUE(in.PointerUp());
    EXPECT_FALSE(in.PointerHeld()) << "a click within one frame is never held";
    EXPECT_TRUE(static_cast<ScriptedInputSource*>(rt.GetSystem<Input>()->Source())->Finished());
}

// Finger 3 lands first and owns the pointer until it lifts; finger 7 shows up only in the touch
// list. Touches are read by index, in order of landing, so an index can name another finger once
// an earlier one has left.
TEST_F(InputTest, TouchPhasesAndTheFirstFingerAsPointer) {
    Script()
        .TouchDown(When::Frame(0), 3, Vec2(50, 50))
        .TouchDown(When::Frame(1), 7, Vec2(300, 300))
        .TouchMove(When::Frame(2), 3, Vec2(60, 45))
        .TouchMove(When::Frame(2), 7, Vec2(310, 300))
        .TouchUp(When::Frame(3), 3, Vec2(60, 45))
        .TouchCancel(When::Frame(4), 7);
    const Input& in = Input::Current();

    rt.Step();  // frame 0
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.PointerDown()) << "the first finger presses the pointer";

    rt.Step();  // frame 1
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);

    rt.Step();  // frame 2
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // The change since the previous frame: (60, 45) minus (50, 50).
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, -5));
    EXPECT_EQ(in.PointerPosition(), Vec2(60, 45)) << "only the first finger moves the pointer";

    rt.Step();  // frame 3
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.PointerUp());
    // Finger 7 moved on frame 2 but not on this one, so its delta must drop back to zero instead
    // of keeping the old value.
    EXPECT_EQ(in.GetTouch(1).deltaPosition, Vec2(0, 0));

    rt.Step();  // frame 4: the ended touch has left, the other is cancelled
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 7);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(in.PointerUp()) << "the second finger never held the pointer";
    rt.Step();
    EXPECT_EQ(in.TouchCount(), 0);
}

// The driver states only whether the pointer is held and where; down and up come from the change
// between frames. Held on frames 1 to 3 therefore gives a down on frame 1 and an up on frame 4,
// where the position still advances to 40.
TEST_F(InputTest, BotDriverMovesThePointerThroughEvents) {
    Input::Install(rt, std::make_unique<BotInputSource>([](const InputClock& clock, BotPointer& p) {
                       p.held = clock.frame >= 1 && clock.frame < 4;
                       p.position = Vec2(10.0f * static_cast<float>(clock.frame), 0);
                   }));
    const Input& in = Input::Current();
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        rt.Step();
        // Packs a frame into one string: D, H and U for down, held and up, then the x position.
        seen.push_back(std::string(in.PointerDown() ? "D" : "") + (in.PointerHeld() ? "H" : "") +
                       (in.PointerUp() ? "U" : "") +
                       std::to_string(static_cast<int>(in.PointerPosition().x)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "DH10", "H20", "H30", "U40"}));
}

// Current() must be usable with no source installed, so components can read input without checking
// for one first.
TEST(InputIdleTest, WithoutAnInstalledInputNothingIsHeld) {
    Runtime rt;
    EXPECT_FALSE(Input::Current().PointerHeld());
    EXPECT_EQ(Input::Current().TouchCount(), 0);
}
