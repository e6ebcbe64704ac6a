/*
 * Checks how an Animator moves between the states of a controller: by Play, by cross-fade and by
 * transitions on parameters or exit time. The fixture builds three states, each moving the
 * object's x at its own rate, so x shows which state is playing, how far it has come and whether
 * two are blended. Requests made on the animator are carried out by the next evaluation, so tests
 * call Update(0) or step 0.1 s frames before they look at the result.
 */
#include <gtest/gtest.h>

#include "AnimTestClips.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

using namespace kest;

namespace {

RuntimeOptions TenthSecondFrames() {
    RuntimeOptions o;
    o.headlessStep = 0.1f;
    return o;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        idle = test::MoveClip("idle", 1, 10, true);
        appear = test::MoveClip("appear", 0.5f, 100);
        dance = test::MoveClip("dance", 2, -200, true);
        // The order of these calls gives the states their indices, 0 to 2, which AddTransition
        // takes further down. Idle, added first, is also the state the animator starts in.
        controller.AddState("Idle", idle.get());
        controller.AddState("Appear", appear.get());
        controller.AddState("Dance", dance.get());
        animator.controller = &controller;
    }
    float X() const { return object.GetTransform().LocalPosition().x; }
    AnimatorStateInfo Current() const { return animator.GetCurrentAnimatorStateInfo(0); }

    Runtime rt{TenthSecondFrames()};
    std::unique_ptr<AnimationClip> idle, appear, dance;
    AnimatorController controller;
    SceneObject& object = rt.CreateObject("panel");
    Animator& animator = object.AddComponent<Animator>();
};

TEST_F(AnimatorTest, PlayTakesEffectAtTheNextEvaluation) {
    animator.Play("Appear", 0, 1);
    EXPECT_TRUE(Current().IsName("Idle")) << "still the state being left";
    // Update(0) evaluates without advancing the clock, so the requested Play lands exactly on
    // normalised time 1.
    animator.Update(0);
    const AnimatorStateInfo info = Current();
    EXPECT_EQ(info.nameHash, Animator::StringToHash("Appear"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FLOAT_EQ(info.normalizedTime, 1);
    EXPECT_FLOAT_EQ(X(), 100) << "evaluated at once at its last frame";

    // To last 2 s: speed = length / duration; the length itself does not include the overall speed.
    animator.Play(Animator::StringToHash("Appear"), 0, 0);
    animator.Update(0);
    // 0.5 / 2 gives a speed of 0.25, so ten frames of 0.1 s advance the clip by 0.25 s, half of
    // its length.
    animator.speed = info.length / 2;
    rt.RunFrames(10);
    EXPECT_NEAR(Current().normalizedTime, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Current().length, 0.5f);
    EXPECT_NEAR(X(), 50, 1e-3f);
}

TEST_F(AnimatorTest, CrossFadeReachesTheNewState) {
    // One frame lets Idle run for 0.1 s, so the fade leaves a state that is already playing.
    rt.Step();
    animator.CrossFade("Dance", 0.5f);  // half of Idle's 1 s
    rt.RunFrames(3);
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_TRUE(Current().IsName("Idle"));
    EXPECT_TRUE(animator.GetNextAnimatorStateInfo(0).IsName("Dance"));
    // After three frames of the fade Idle alone would put x at 4 (0.4 s at 10 per second) and
    // Dance alone at -30 (0.3 s of the 2 s towards -200). A blend must lie between the two,
    // whatever the exact weight.
    const float during = X();
    EXPECT_LT(during, 5) << "blended towards the dance";
    EXPECT_GT(during, -30);
    // Six frames in all are 0.6 s, past the 0.5 s fade, so Dance is now the current state instead
    // of the next one.
    rt.RunFrames(3);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_TRUE(Current().IsName("Dance"));
    EXPECT_NEAR(Current().normalizedTime, 0.6f / 2, 1e-4f)
        << "the dance has run since the fade began, 0.6 s ago";
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndExitTime) {
    controller.AddParameter("Jump", AnimatorParameterType::Trigger);
    controller.AddParameter("Running", AnimatorParameterType::Bool);
    AnimatorTransition& jump = controller.AddTransition(0, 1);
    AnimatorController::AddCondition(jump, "Jump", ConditionMode::If);
    AnimatorTransition& back = controller.AddTransition(1, 0);
    // With no condition added, the exit time alone decides: the transition fires once Appear has
    // played through, at normalised time 1.
    back.hasExitTime = true;
    back.exitTime = 1;
    // From -1 means from any state; 2 is Dance.
    AnimatorTransition& run = controller.AddTransition(-1, 2);
    AnimatorController::AddCondition(run, "Running", ConditionMode::If);

    rt.Step();
    animator.SetTrigger("Jump");
    rt.Step();
    EXPECT_TRUE(Current().IsName("Appear"));
    EXPECT_FALSE(animator.GetBool("Jump")) << "the firing transition consumed the trigger";
    // Five frames of 0.1 s are the whole 0.5 s of Appear, which brings it to its exit time.
    rt.RunFrames(5);
    EXPECT_TRUE(Current().IsName("Idle")) << "left at its exit time";

    animator.SetBool("Running", true);
    rt.Step();
    EXPECT_TRUE(Current().IsName("Dance"));
    // Running is still true, so the any-state condition keeps holding while Dance plays.
    rt.RunFrames(3);
    EXPECT_TRUE(Current().IsName("Dance")) << "an any-state transition does not restart its own destination";
}

TEST_F(AnimatorTest, RealTimeAnimatorRunsUnderTimeScaleZero) {
    animator.Play("Appear", 0, 0);
    rt.time.timeScale = 0;
    rt.RunFrames(2);
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0);
    animator.updateMode = AnimatorUpdateMode::UnscaledTime;
    rt.RunFrames(2);
    // Two unscaled frames are 0.2 s of the 0.5 s clip, hence 0.4 and x = 40; the two frames at
    // time scale 0 added nothing.
    EXPECT_NEAR(Current().normalizedTime, 0.4f, 1e-4f);
    EXPECT_NEAR(X(), 40, 1e-3f);

    animator.SetEnabled(false);
    rt.RunFrames(2);
    EXPECT_NEAR(X(), 40, 1e-3f) << "a disabled animator freezes where it is";
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreLoggedOnce) {
    LogCapture cap;
    animator.Play("LevelFailedPanelAppear", 0, 0);
    animator.Play("LevelFailedPanelAppear", 0, 0);
    animator.SetFloat("Speed", 1);
    animator.SetFloat("Speed", 2);
    animator.Update(0);
    EXPECT_TRUE(Current().IsName("Idle"));
    EXPECT_TRUE(
        cap.Contains(LogLevel::Warning, "Animator on 'panel': no state 'LevelFailedPanelAppear' on layer 0"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Animator on 'panel': no parameter 'Speed'"));
    // Four bad calls leave two warnings, one for each unknown name.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2u);

    animator.controller = nullptr;
    animator.Play("Idle");
    animator.Update(0.1f);
    // Without a controller there is no current state, and its info reports a length of 0.
    EXPECT_EQ(Current().length, 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Animator on 'panel': no controller to play state 'Idle'"));
}

TEST(AnimatorHashTest, StableAndDistinct) {
    // Play accepts a hash in place of a name, so equal names must give equal hashes and names used
    // side by side must not collide.
    EXPECT_EQ(Animator::StringToHash("Jump"), Animator::StringToHash("Jump"));
    EXPECT_NE(Animator::StringToHash("Jump"), Animator::StringToHash("Die"));
    EXPECT_NE(Animator::StringToHash("Speed"), Animator::StringToHash("ActionSpeed"));
}

}  // namespace
