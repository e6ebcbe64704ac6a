// Step sequences and timers: one step per completion, a step that completes in its first tick,
// waits, timers, the refused AddStep, restarts, and the player component.
#include "kit/sequences/Sequence.h"

#include <gtest/gtest.h>

#include "runtime/anim/Animator.h"
#include "runtime/anim/AnimatorController.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"

using namespace kest;

namespace {

TEST(TimerTest, CountsDownKeepsTheRemainderAndRestarts) {
    WaitForDuration wait(0.5f);
    wait.Start();
    int ticks = 0;
    // The limit of 10 ends the loop if the wait never completes. Three ticks of 0.2 s take 0.5
    // down to -0.1, and the overshoot is kept rather than cut to 0.
    while (!wait.IsComplete() && ticks < 10) {
        wait.Tick(0.2f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(wait.GetTimer().Duration, -0.1f, 1e-6f);

    Timer timer(1);
    timer.Tick(0.5f);
    EXPECT_FLOAT_EQ(timer.Duration, 1) << "not started: nothing happens";
    timer.Start();
    timer.Tick(0.25f);
    timer.Stop();
    EXPECT_TRUE(timer.Stopped());
    EXPECT_FLOAT_EQ(timer.Duration, 0.75f) << "Stop leaves the duration alone";
    timer.Tick(0.25f);
    EXPECT_FLOAT_EQ(timer.Duration, 0.75f) << "a stopped timer keeps its duration";
    // Duration itself counts down, so Restart must take the original 1 from a separate value, not
    // from the 0.75 left.
    timer.Restart();
    EXPECT_TRUE(timer.IsRunning);
    EXPECT_FALSE(timer.Stopped());
    EXPECT_FLOAT_EQ(timer.Duration, 1);
}

// Records every call of its steps, one letter per event.
struct Trace {
    std::string events;
};

TEST(SequenceTest, AdvancesOneStepPerCompletionAndAnInstantStepTakesTwoTicks) {
    Trace trace;
    Sequence s;
    s.AddStep(std::make_unique<ExecuteAction>([&] { trace.events += 'A'; }));
    s.AddStep(std::make_unique<WaitForDuration>(1));
    s.AddStep(std::make_unique<ExecuteAction>([&] { trace.events += 'B'; }));
    s.Start();
    EXPECT_EQ(trace.events, "A") << "the first step starts with the sequence";
    // tick 1: the action reports completion; tick 2: the wait starts; ticks 3-4: 0.5 s each;
    // tick 5: the wait is noticed and B starts; tick 6: B completes; tick 7: the sequence completes.
    std::vector<int> indexAfter;
    for (int tick = 1; tick <= 7; ++tick) {
        s.Tick(0.5f);
        // The index moves in the tick after a step completes, not in the same one. It ends at 3,
        // one past the last step, which is why CurrentStep is then null.
        indexAfter.push_back(s.CurrentIndex());
        EXPECT_EQ(s.IsComplete(), tick == 7) << "tick " << tick;
    }
    EXPECT_EQ(indexAfter, (std::vector<int>{0, 1, 1, 1, 2, 2, 3}));
    EXPECT_EQ(trace.events, "AB");
    EXPECT_EQ(s.CurrentStep(), nullptr);
    EXPECT_TRUE(s.IsRunning()) << "a started sequence stays running";
}

TEST(SequenceTest, AddStepWhileRunningIsRefusedAndAnEmptySequenceCompletesAtOnce) {
    LogCapture log;
    Sequence s;
    // An empty sequence completes inside Start but still counts as running, so the AddStep that
    // follows is refused and the count stays 0.
    s.Start();
    EXPECT_TRUE(s.IsComplete());
    EXPECT_FALSE(s.AddStep(std::make_unique<WaitForDuration>(1)));
    EXPECT_EQ(s.StepCount(), 0u);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Error, "INVALID_SEQUENCE_OP"));
}

TEST(SequenceTest, ARestartWaitsAgain) {
    int calls = 0;
    Sequence s;
    s.autoRestart = true;
    s.AddStep(std::make_unique<ExecuteAction>([&] { ++calls; }));
    s.AddStep(std::make_unique<WaitForDuration>(1));
    s.Start();
    // The action runs once in Start and again at the restarts in ticks 5 and 10, giving 3 calls.
    // Tick 12 falls in the third pass, so the sequence is not complete.
    for (int i = 0; i < 12; ++i) s.Tick(0.5f);
    // One pass: start, complete, start wait, 2 ticks of waiting, notice -> restart: 5 ticks.
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(s.IsComplete());
}

// Builds its steps in AddSteps, which the player component calls before it runs them. The opening
// and closing steps share one animation object, so both act on the same Shoot parameter.
struct ShootLike : SequencePlayer {
    Ref<Animator> animator;
    int executed = 0;
    void AddSteps() override {
        auto anim = std::make_shared<BoolAnimation>(animator, "Shoot");
        sequence.AddStep(std::make_unique<PlayAnimation>(anim));
        sequence.AddStep(std::make_unique<WaitForDuration>(0.1f));
        sequence.AddStep(std::make_unique<ExecuteAction>([this] { ++executed; }));
        sequence.AddStep(std::make_unique<StopAnimation>(anim));
    }
};

TEST(SequencePlayerTest, PlaysOnceFromItsFirstFrameThenDisablesItself) {
    Engine rt;
    AnimatorController controller;
    controller.AddParameter("Shoot", AnimatorParameterType::Bool);
    auto& obj = rt.CreateObjectUnderConstruction("Gun");
    auto& animator = obj.AddComponent<Animator>();
    animator.controller = &controller;
    auto& player = obj.AddComponent<ShootLike>();
    // Set before construction finishes, because AddSteps reads the reference when it creates the
    // animation.
    player.animator = &animator;
    rt.FinishConstruction(obj);
    rt.RunFrames(2);
    EXPECT_TRUE(animator.GetBool("Shoot"));
    // Cleared by hand after the opening step has set it, so a true value later can only come from
    // the closing step. Thirty frames are 0.5 s, ample for the 0.1 s wait and the ticks between
    // steps.
    animator.SetBool("Shoot", false);
    rt.RunFrames(30);
    EXPECT_EQ(player.executed, 1);
    EXPECT_TRUE(animator.GetBool("Shoot")) << "the closing step applies the same bool again";
    EXPECT_TRUE(player.GetSequence().IsComplete());
    EXPECT_FALSE(player.Enabled());
}

}  // namespace
