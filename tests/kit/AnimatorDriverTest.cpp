// The animator driver: standard transition lengths, pooled handles with update and kill callbacks,
// the two-state play, typed parameters, and the runner animator's facade.
#include "kit/animation/AnimatorBehavior.h"

#include <gtest/gtest.h>

#include "anim/AnimTestClips.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"

using namespace kest;

namespace {

// Each step is a tenth of a second, so frame counts read directly as time: 5 frames are 0.5 s and
// 12 are 1.2 s.
RuntimeOptions TenthSecondFrames() {
    RuntimeOptions o;
    o.headlessStep = 0.1f;
    return o;
}

class AnimatorDriverTest : public ::testing::Test {
protected:
    AnimatorDriverTest() {
        idle = test::MoveClip("idle", 1, 10, true);
        dance = test::MoveClip("dance", 2, -200, true);
        controller.AddState("Idle", idle.get());
        controller.AddState("Dance", dance.get());
        controller.AddParameter("Speed", AnimatorParameterType::Float);
        controller.AddParameter("ActionSpeed", AnimatorParameterType::Float);
        controller.AddParameter("Count", AnimatorParameterType::Int);
        // The object stays under construction while the controller and the runner's animator are
        // assigned, so both are in place before FinishConstruction.
        auto& obj = rt.CreateObjectUnderConstruction("Character");
        animator = &obj.AddComponent<Animator>();
        animator->controller = &controller;
        driver = &obj.AddComponent<AnimatorBehavior>();
        runner = &obj.AddComponent<RunnerAnimator>();
        runner->animator = animator;
        rt.FinishConstruction(obj);
        rt.Step();  // the animator enters its default state
    }
    Engine rt{TenthSecondFrames()};
    std::unique_ptr<AnimationClip> idle, dance;
    AnimatorController controller;
    Animator* animator = nullptr;
    AnimatorBehavior* driver = nullptr;
    RunnerAnimator* runner = nullptr;
};

TEST_F(AnimatorDriverTest, TransitionLengthsByKind) {
    using T = AnimatorBehavior::AnimationTransition;
    EXPECT_FLOAT_EQ(driver->GetTransitionDuration(T::Short), 0.1f);
    EXPECT_FLOAT_EQ(driver->GetTransitionDuration(T::Normal), 0.25f);
    EXPECT_FLOAT_EQ(driver->GetTransitionDuration(T::Long), 0.5f);
    // A value outside the enum gets the Normal length.
    EXPECT_FLOAT_EQ(driver->GetTransitionDuration(static_cast<T>(7)), 0.25f);
}

TEST_F(AnimatorDriverTest, HandlesGoOutAndComeBackWithTheirCallbacksOnce) {
    ASSERT_EQ(driver->FreeTweenCount(), 5u);
    int updates = 0, kills = 0;
    const int32_t dance = Animator::StringToHash("Dance");
    // Every Play takes a handle of its own, even for the same state, which leaves 5 - 3 = 2 free.
    for (int i = 0; i < 3; ++i)
        driver->Play(dance)->OnUpdate([&] { ++updates; })->AddKillCallback([&] { ++kills; });
    EXPECT_EQ(driver->FreeTweenCount(), 2u);
    EXPECT_EQ(driver->OutTweenCount(), 3u);
    rt.RunFrames(5);  // 0.5 s: Idle (1 s, the state being left) has not run out
    EXPECT_EQ(updates, 3 * 5);
    EXPECT_EQ(kills, 0);
    // By now 1.2 s have passed, beyond the 1 s of Idle, so each handle has run its kill callback
    // once and gone back to the pool.
    rt.RunFrames(7);
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(driver->FreeTweenCount(), 5u);
    // Taken after the return, so a callback left on a pooled handle would show as a further rise.
    const int after = updates;
    rt.RunFrames(3);
    EXPECT_EQ(updates, after) << "returned handles no longer update";
}

TEST_F(AnimatorDriverTest, TwoStatePlayStartsTheSecondWhenTheFirstIsUp) {
    const auto [first, second] = driver->Play(Animator::StringToHash("Dance"), Animator::StringToHash("Idle"),
                                              AnimatorBehavior::AnimationTransition::Short);
    ASSERT_NE(first, nullptr);
    // Both parts of the pair are the same handle, and its Hash names the state played first.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->Hash, Animator::StringToHash("Dance"));
    // 0.3 s is well past the Short blend of 0.1 s, so Dance is the current state.
    rt.RunFrames(3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Dance"));
    rt.RunFrames(9);  // past the 1 s of Idle being left: Idle is played again
    // The handle out at 1.2 s belongs to the second play; a single play would have returned its
    // handle by this time, as in the test above.
    EXPECT_EQ(driver->OutTweenCount(), 1u);
    rt.RunFrames(2);
    // At 1.4 s the blend back may still be under way, so being in transition counts as well as
    // having arrived.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle") || animator->IsInTransition(0));
}

TEST_F(AnimatorDriverTest, TypedParametersAndTheRunnerFacade) {
    driver->Set<float>(Animator::StringToHash("Speed"), 0.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
    driver->Set<int32_t>(Animator::StringToHash("Count"), 3);
    EXPECT_EQ(animator->GetInteger("Count"), 3);
    // No animator parameter holds a string, so the call is ignored and Speed keeps its 0.5.
    driver->Set<std::string>(Animator::StringToHash("Speed"), "fast");  // nothing
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);

    LogCapture log;
    // A negative speed is logged at Info level but still stored, neither clamped nor refused.
    runner->SetActionSpeed(-1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ActionSpeed smaller than 0"));
    EXPECT_FLOAT_EQ(runner->ActionSpeed(), -1);
    runner->SetSpeed(1);
    EXPECT_FLOAT_EQ(runner->Speed(), 1);
}

TEST(AnimatorDriverWithoutAnimator, PlayAnswersNone) {
    Engine rt;
    auto& driver = rt.CreateObject("Bare").AddComponent<AnimatorBehavior>();
    // Without an Animator, Play returns null and takes no handle, so a caller that chains
    // callbacks onto the result needs to know an animator is there.
    EXPECT_EQ(driver.Play(Animator::StringToHash("Dance")), nullptr);
    driver.SetTrigger(1);  // harmless
    EXPECT_EQ(driver.OutTweenCount(), 0u);
}

}  // namespace
