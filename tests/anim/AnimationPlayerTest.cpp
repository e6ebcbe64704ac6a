/*
 * Runs an Animation component in a headless runtime whose frames last 0.1 s and judges it by the x
 * position of the object it moves. The fixture gives the player two clips: "show" brings x to 100
 * in 0.5 s and ends, "spin" brings x to 10 in 1 s and loops. Tests start a clip by name, step
 * frames and compare x with the clip's value at that time.
 */
#include <gtest/gtest.h>

#include "AnimTestClips.h"
#include "runtime/anim/Animation.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

using namespace kest;

namespace {

class AnimationPlayerTest : public ::testing::Test {
protected:
    AnimationPlayerTest() : show(test::MoveClip("show", 0.5f)), spin(test::MoveClip("spin", 1, 10, true)) {
        player.AddClip(show.get());
        player.AddClip(spin.get());
    }
    float X() const { return object.GetTransform().LocalPosition().x; }

    static RuntimeOptions TenthSecondFrames() {
        RuntimeOptions o;
        o.headlessStep = 0.1f;
        return o;
    }
    Runtime rt{TenthSecondFrames()};
    SceneObject& object = rt.CreateObject("panel");
    Animation& player = object.AddComponent<Animation>();
    std::unique_ptr<AnimationClip> show, spin;
};

TEST_F(AnimationPlayerTest, PlaysAtItsSpeedAndStopsAtTheEnd) {
    ASSERT_TRUE(player.Play("show"));
    AnimationState* state = player.PlayingState();
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->Length(), 0.5f);
    state->speed = 0.5f;  // to last 1 s: length / duration
    rt.RunFrames(5);
    // 5 frames of 0.1 s at speed 0.5 advance the clip by 0.25 s, half of its 0.5 s, so x is
    // halfway to 100.
    EXPECT_NEAR(state->NormalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(X(), 50, 1e-3f);
    EXPECT_TRUE(player.IsPlaying("show"));
    rt.RunFrames(5);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FLOAT_EQ(X(), 100);

    // Playing again starts over; a looping clip keeps playing.
    player.Play("spin");
    rt.RunFrames(15);
    EXPECT_TRUE(player.IsPlaying("spin"));
    // 15 frames are 1.5 s: the 1 s loop has wrapped once and stands at 0.5 s, so x is 5.
    EXPECT_NEAR(X(), 5, 1e-3f);
}

TEST_F(AnimationPlayerTest, JumpsToTheEndThroughNormalisedTime) {
    player.Play("show");
    EXPECT_FLOAT_EQ(X(), 0) << "Play shows the first frame at once";
    player.GetState("show")->SetNormalizedTime(1);
    player.Sample();
    EXPECT_FLOAT_EQ(X(), 100);
    rt.Step();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FLOAT_EQ(X(), 100);
}

TEST_F(AnimationPlayerTest, MissingClipIsLoggedOncePerName) {
    LogCapture cap;
    EXPECT_FALSE(player.Play("hide"));
    EXPECT_FALSE(player.Play("hide"));
    EXPECT_EQ(player.GetState("hide"), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Animation on 'panel': no clip named 'hide'"));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(AnimationPlayerTest, UnscaledPlayerRunsWhileTimeIsStopped) {
    rt.time.timeScale = 0;
    player.Play("show");
    rt.RunFrames(2);
    EXPECT_FLOAT_EQ(X(), 0) << "game time is stopped";
    player.useUnscaledTime = true;
    rt.RunFrames(2);
    // The two stopped frames added nothing; two unscaled ones give 0.2 s of 0.5 s, so x is 40.
    EXPECT_NEAR(X(), 40, 1e-3f);
}

}  // namespace
