/*
 * Coroutines of one component are stepped by the runtime's frames and leave words in a list, which
 * shows what ran and in what order. The tests start routines through the component, advance
 * frames, then compare the list or the number of routines left. A routine is tied to its owner:
 * deactivating the object ends it for good.
 */
#include <gtest/gtest.h>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

using namespace kest;

namespace {
struct Host : Component {
    std::vector<std::string> seen;
    RoutineHandle self;
    Routine GameWait() {
        co_await WaitSeconds{0.5f};
        seen.push_back("game");
    }
    Routine RealWait() {
        co_await WaitRealSeconds{0.5f};
        seen.push_back("real");
    }
    Routine StopsItself() {
        seen.push_back("before");
        co_await NextFrame{};
        // self is filled from StartRoutine's result, so it is read after a frame's wait, when that
        // assignment is done even if the first step runs at once.
        StopRoutine(self);
        seen.push_back("after-stop-call");  // the current step finishes
        co_await NextFrame{};
        seen.push_back("never");
    }
    Routine Child() {
        co_await NextFrame{};
        co_await NextFrame{};
        seen.push_back("child");
    }
    Routine Parent() {
        RoutineHandle c = StartRoutine(Child());
        co_await WaitRoutine{c};
        seen.push_back("parent");
    }
    Routine Forever() {
        while (true) {
            co_await NextFrame{};
            seen.push_back("tick");
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Runtime rt;
    Host& host = rt.CreateObject("host").AddComponent<Host>();
};
}  // namespace

TEST_F(RoutineTest, GameTimeStopsWithTimeScaleZeroRealTimeDoesNot) {
    rt.time.timeScale = 0;
    host.StartRoutine(host.GameWait());
    host.StartRoutine(host.RealWait());
    // Sixty frames of 0.1 are six real seconds but no game time; the six frames after the scale
    // returns make 0.6, enough for the 0.5 wait.
    for (int i = 0; i < 60; ++i) rt.Frame(0.1f);
    EXPECT_EQ(host.seen, (std::vector<std::string>{"real"}));
    rt.time.timeScale = 1;
    for (int i = 0; i < 6; ++i) rt.Frame(0.1f);
    EXPECT_EQ(host.seen, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, StoppingItselfFinishesTheStepAndEnds) {
    host.self = host.StartRoutine(host.StopsItself());
    rt.RunFrames(4);
    EXPECT_EQ(host.seen, (std::vector<std::string>{"before", "after-stop-call"}));
    EXPECT_EQ(rt.Routines().Count(), 0u);
}

TEST_F(RoutineTest, WaitsForAnotherRoutine) {
    host.StartRoutine(host.Parent());
    rt.RunFrames(5);
    EXPECT_EQ(host.seen, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RoutineTest, EndsWhenObjectDeactivatedOrComponentDestroyed) {
    host.StartRoutine(host.Forever());
    rt.RunFrames(2);
    host.GetSceneObject().SetActive(false);
    rt.RunFrames(2);
    // Two ticks came from the two active frames, so an unchanged count shows that none ran while
    // inactive.
    EXPECT_EQ(host.seen.size(), 2u);
    EXPECT_EQ(rt.Routines().Count(), 0u);
    host.GetSceneObject().SetActive(true);
    host.StartRoutine(host.Forever());
    // From here the count is read from the runtime, not through host, whose component is being
    // destroyed.
    host.Destroy();
    rt.RunFrames(2);
    EXPECT_EQ(rt.Routines().Count(), 0u);
}

TEST_F(RoutineTest, CannotStartOnInactiveObject) {
    LogCapture cap;
    host.GetSceneObject().SetActive(false);
    EXPECT_FALSE(host.StartRoutine(host.Forever()));
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Warning, "Routine couldn't be started"));
}
