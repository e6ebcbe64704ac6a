/*
 * Steps a TweenService by hand and checks how a sequence places tweens, intervals and callbacks on
 * one timeline, loops it and ends. The fixture's angle is the value most tweens move, and with
 * linear easing the expected numbers follow from the elapsed time. Items have to be added before
 * the first Step, because a sequence that is playing takes no more. Once added, a tween is run and
 * ended by its sequence and no longer through its own handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/tween/TweenService.h"

using namespace kest;

namespace {

class TweenSequenceTest : public ::testing::Test {
protected:
    // Only the end value is given here. The start is read through the getter when the tween begins
    // to play, so a second Angle in a sequence carries on from where the first one ended.
    TweenBuilder Angle(float end, float duration) {
        return tweens.To([this] { return angle; }, [this](float v) { angle = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // Both clocks advance by the same amount, so a tween moves alike on either one.
    void Step(float dt) { tweens.Update(dt, dt); }

    TweenService tweens;
    float angle = 0;
    std::string log;
};

}  // namespace

TEST_F(TweenSequenceTest, SwingLoopsForEverRestartingFromItsFirstTween) {
    angle = -30;
    // One loop lasts 2 s, from -30 to 30 and back.
    tweens.Sequence().Append(Angle(30, 1)).Append(Angle(-30, 1)).SetLoops(-1, LoopType::Restart);
    EXPECT_EQ(tweens.ActiveCount(), 1);  // the two tweens now play inside the sequence
    Step(0.5f);
    EXPECT_NEAR(angle, 0, 1e-4f);
    Step(0.5f);
    EXPECT_NEAR(angle, 30, 1e-4f);
    Step(1.0f);
    EXPECT_NEAR(angle, -30, 1e-4f);
    Step(0.25f);
    EXPECT_NEAR(angle, -15, 1e-4f);  // second loop replays the first swing from -30
    // 400 steps of 0.01 s add 4 s to the 2.25 s already played. The tolerance below is wider
    // because rounding adds up over that many steps.
    for (int i = 0; i < 400; ++i) Step(0.01f);
    EXPECT_NEAR(angle, -15, 1e-2f);  // 6.25 s: a quarter into a loop again
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenSequenceTest, TimelinePlacesJoinedInsertedIntervalsAndCallbacks) {
    float other = 0;
    auto note = [this](const char* what) { return [this, what] { log += what; }; };
    SequenceBuilder seq = tweens.Sequence();
    seq.AppendCallback(note("a"))
        .Append(Angle(10, 1).OnComplete(note("1")))  // 0..1
        .Join(tweens.To([&] { return other; }, [&](float v) { other = v; }, 4.0f, 2.0f)
                  .SetEase(Ease::Linear))  // 0..2
        .AppendInterval(0.5f)              // 2..2.5
        .AppendCallback(note("b"))         // 2.5
        .InsertCallback(0.75f, note("c"))
        .OnComplete(note("!"));
    // The joined tween starts together with the one before it and lasts 2 s, so it, not the 1 s
    // tween, sets where the interval begins: 2 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Step(0.5f);
    EXPECT_EQ(log, "a");
    EXPECT_NEAR(angle, 5, 1e-4f);
    EXPECT_NEAR(other, 1, 1e-4f);
    Step(0.5f);
    // This step crosses both 0.75 and 1. The callbacks run in timeline order, "c" before "1",
    // although "c" was added last.
    EXPECT_EQ(log, "ac1");
    Step(1.0f);
    EXPECT_NEAR(other, 4, 1e-4f);
    EXPECT_EQ(log, "ac1");
    Step(0.6f);
    // The step passes the end at 2.5, where the callback placed there runs before the sequence's
    // own completion.
    EXPECT_EQ(log, "ac1b!");
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, YoyoLoopsEndWhereTheyStartedAndCompletingJumpsThere) {
    SequenceBuilder seq =
        tweens.Sequence().Append(Angle(10, 1)).Append(Angle(20, 1)).SetLoops(2, LoopType::Yoyo);
    // At 1.5 s the second tween is halfway from 10 to 20.
    Step(1.5f);
    EXPECT_NEAR(angle, 15, 1e-4f);
    Step(1.0f);
    EXPECT_NEAR(angle, 15, 1e-4f);  // 0.5 s back from the far end
    Step(1.0f);
    EXPECT_NEAR(angle, 5, 1e-4f);
    // Time is now 4.5 s, past the two loops of 2 s, and the value lands exactly on the start.
    Step(1.0f);
    EXPECT_EQ(angle, 0);
    EXPECT_FALSE(seq.IsActive());

    angle = 0;
    int completed = 0;
    SequenceBuilder again = tweens.Sequence()
                                .Append(Angle(10, 1))
                                .Append(Angle(20, 1))
                                .SetLoops(2, LoopType::Yoyo)
                                .OnComplete([&] { ++completed; });
    Step(1.5f);
    // Completing goes to where the loops would have ended. After two yoyo loops that is the start,
    // not 20.
    EXPECT_TRUE(again.Complete());
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(completed, 1);

    tweens.Sequence().Append(Angle(10, 1)).Append(Angle(20, 1)).SetId("s");
    // The sequence counts as one, without its two children, and has not been stepped yet.
    EXPECT_EQ(tweens.KillById("s", true), 1);
    EXPECT_EQ(angle, 20);  // a tween not yet reached still reads its start and lands on its end
}

TEST_F(TweenSequenceTest, DestroyedTargetDropsTheWholeSequence) {
    auto target = std::make_unique<Object>();
    int calls = 0;
    // The target is set on the sequence alone, and its loss still stops the tween inside.
    tweens.Sequence().Append(Angle(10, 1)).AppendCallback([&] { ++calls; }).SetTarget(target.get());
    Step(0.5f);
    target.reset();
    Step(1.0f);
    // Stays at the value of the last step before the target went; the sequence is dropped, not
    // completed.
    EXPECT_NEAR(angle, 5, 1e-4f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, MisuseIsLoggedAndSkipped) {
    LogCapture cap;
    TweenHandle child = Angle(10, 1);
    SequenceBuilder seq = tweens.Sequence().Append(child);
    // The sequence controls the child's timing, so a direct Kill is refused and the child goes on
    // playing.
    EXPECT_FALSE(child.Kill());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning,
                             "Kill: this tween plays inside a sequence; kill the sequence instead"));
    tweens.Sequence().Append(child);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Sequence: the tween already belongs to a sequence"));
    tweens.Sequence().Append(seq);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Sequence: a sequence cannot be added to another sequence"));
    // Any step starts the sequence playing, and from then on its timeline is fixed.
    Step(0.1f);
    seq.AppendInterval(1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "Sequence: items cannot be added once the sequence has started playing"));
    // The refused interval added nothing: without that check the duration would be 2.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    seq.Kill();
    EXPECT_FALSE(child.IsActive());  // children end with their sequence

    angle = 0;
    // An endless tween has no end at which a following item could be placed, so it counts as a
    // single loop of 1 s.
    SequenceBuilder once = tweens.Sequence().Append(Angle(10, 1).SetLoops(-1));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning,
                             "Sequence: a tween with endless loops plays its loop once inside a sequence"));
    Step(1.0f);
    EXPECT_EQ(angle, 10);  // its end, not the start of a next loop
    EXPECT_FALSE(once.IsActive());
}
