// Screen utilities: a tutorial shown once across runs and dismissed only after its first second,
// the touch trail's switch, and the finger fading while the pointer rests.
#include "kit/screen/ScreenUtilities.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInputSource.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/Image.h"

using namespace kest;
using When = ScriptedInputSource::When;

namespace {

// Preferences are kept in the data folder, so two engines given the same folder behave like two
// runs of one program.
RuntimeOptions In(const TempDir& data) {
    RuntimeOptions o;
    o.dataDir = data.path;
    return o;
}

// One run of the program with a tutorial ready to show. The pointers refer to objects the engine
// owns and are valid as long as this struct lives.
struct TutorialRun {
    explicit TutorialRun(const TempDir& data) : rt(In(data)) {
        auto source = std::make_unique<ScriptedInputSource>();
        // Ownership moves to the engine on the next line, so the plain pointer is kept for
        // scripting clicks later.
        script = source.get();
        Input::Install(rt, std::move(source));
        auto& obj = rt.CreateObjectUnderConstruction("Tutorial");
        overlay = &rt.CreateObject("Overlay", &obj.GetTransform());
        tutorial = &obj.AddComponent<Tutorial>();
        tutorial->UI = overlay;
        tutorial->NameForSave = "STEER";
        // Enabling happens here and hides the overlay, so UI has to be set before this call.
        rt.FinishConstruction(obj);
    }
    Engine rt;
    ScriptedInputSource* script = nullptr;
    SceneObject* overlay = nullptr;
    Tutorial* tutorial = nullptr;
};

TEST(TutorialTest, ShownOnceAcrossRunsAndDismissedOnlyAfterItsFirstSecond) {
    TempDir data;
    {
        TutorialRun run(data);
        EXPECT_FALSE(run.overlay->ActiveSelf()) << "hidden when enabled";
        run.tutorial->Show();
        EXPECT_TRUE(run.overlay->ActiveSelf());
        // Show is called at time 0, so the first click falls inside the protected second and the
        // other after it. The two stretches of 45 frames end at 0.75 s and 1.5 s, one after each
        // click.
        run.script->Click(When::Seconds(0.5), Vec2(10)).Click(When::Seconds(1.2), Vec2(10));
        run.rt.RunFrames(45);  // 0.75 s: the press at 0.5 s did not dismiss it
        EXPECT_TRUE(run.overlay->ActiveSelf());
        run.rt.RunFrames(45);
        EXPECT_FALSE(run.overlay->ActiveSelf()) << "the press at 1.2 s did";
        run.tutorial->Show();
        EXPECT_FALSE(run.overlay->ActiveSelf()) << "shown before: stays hidden";
    }
    // The block above has destroyed the first engine, so what this one knows comes from the data
    // folder alone.
    TutorialRun next(data);
    EXPECT_TRUE(next.tutorial->IsItShown()) << "remembered by the preference store";
    next.tutorial->Show();
    EXPECT_FALSE(next.overlay->ActiveSelf());
    // ShowAlways overrides the saved mark without erasing it, as the stored 1 below shows. The key
    // is TUTORIAL_ followed by NameForSave.
    next.tutorial->ShowAlways = true;
    next.tutorial->Show();
    EXPECT_TRUE(next.overlay->ActiveSelf());
    EXPECT_EQ(next.rt.Preferences().GetInt("TUTORIAL_STEER"), 1);
}

TEST(TouchTrailTest, ChangeEnablingFalseKeepsTheTrailOffThroughPresses) {
    Engine rt;
    auto source = std::make_unique<ScriptedInputSource>();
    // Moving the unique_ptr hands over ownership but not the object's address, so this reference
    // stays usable.
    ScriptedInputSource& script = *source;
    Input::Install(rt, std::move(source));
    auto& trailObject = rt.CreateObject("Trail");
    auto& trail = trailObject.AddComponent<TrailRenderer>();
    auto& feature = rt.CreateObject("Feature").AddComponent<ScreenTrailForTouch>();
    feature.Effect = &trail;
    // The drags are given in frames: after three frames the first is still held, and after seven
    // it has been released.
    script.Drag(2, 5, Vec2(100), Vec2(200)).Drag(10, 14, Vec2(100), Vec2(200));
    rt.RunFrames(3);
    EXPECT_TRUE(trailObject.ActiveSelf());
    rt.RunFrames(4);
    EXPECT_FALSE(trailObject.ActiveSelf());
    feature.ChangeEnabling(false);
    rt.RunFrames(9);
    EXPECT_FALSE(trailObject.ActiveSelf()) << "presses no longer switch it on";
    feature.ChangeEnabling(true);
    // Scheduled relative to the current frame, so the press lands in the next two frames however
    // many ran before.
    script.Press(When::Frame(rt.time.frameCount + 1), Vec2(5));
    rt.RunFrames(2);
    EXPECT_TRUE(trailObject.ActiveSelf());
}

TEST(FingerMonitorTest, FadesOutWhenThePointerRestsAndBackWhenItMoves) {
    Engine rt;
    auto source = std::make_unique<ScriptedInputSource>();
    ScriptedInputSource& script = *source;
    Input::Install(rt, std::move(source));
    auto& image = rt.CreateObject("Finger").AddComponent<Image>();
    auto& finger = rt.CreateObject("Monitor").AddComponent<FingerMonitor>();
    finger.image = &image;
    script.Move(When::Frame(1), Vec2(300, 300)).Move(When::Seconds(2.5), Vec2(400, 300));
    rt.RunFrames(50);
    EXPECT_FALSE(finger.Faded()) << "still for less than a second";
    rt.RunFrames(60);  // 1.83 s: resting since 0.02 s, fading out over a second
    EXPECT_TRUE(finger.Faded());
    // Fading starts after one second of rest, near 1.02 s, so at 1.83 s it is about 0.8 s into its
    // one-second course and well past the middle.
    EXPECT_LT(image.color.a, 0.5f);
    // Kept for comparison because the pointer moves at 2.5 s and the check comes at about 2.83 s,
    // when the image is still partway back.
    const float low = image.color.a;
    rt.RunFrames(60);  // past 2.5 s: moved
    EXPECT_FALSE(finger.Faded());
    EXPECT_GT(image.color.a, low) << "fading back in";
    // The monitor sits on a different object from the image, so it keeps running and can hide the
    // image's object on the next step.
    finger.Enabled = false;
    rt.Step();
    EXPECT_FALSE(image.GetSceneObject().ActiveSelf());
}

}  // namespace
