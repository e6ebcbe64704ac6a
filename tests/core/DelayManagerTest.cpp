#include <gtest/gtest.h>

#include "base/DelayManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"

using namespace kest;

namespace {
class DelayManagerTest : public ::testing::Test {
protected:
    // Frames of 0.1 s, so times are easy to read.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame count; without it, a product just below a whole
        // number would be cut to one frame fewer.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) rt.Frame(0.1f);
    }
    Runtime rt;
};
}  // namespace

TEST_F(DelayManagerTest, NothingIsScheduledForNoCallbackOrNonPositiveDelay) {
    int n = 0;
    DelayManager::WaitAndInvoke([&] { ++n; }, 0);
    DelayManager::WaitAndInvoke([&] { ++n; }, -1);
    DelayManager::WaitAndInvoke(std::function<void()>{}, 1);
    // Twenty frames, well past the longest delay given above, so a callback that had been
    // scheduled by mistake would have run.
    Run(2);
    EXPECT_EQ(n, 0);
}

TEST_F(DelayManagerTest, RepeatGivesRepeatPlusOneCallsSpacedByT) {
    std::vector<double> at;
    DelayManager::WaitAndInvoke([&] { at.push_back(rt.time.time); }, 0.5f, false, 2);
    Run(3);
    ASSERT_EQ(at.size(), 3u);
    // A wait ends on a frame, so each call can be up to 0.1 seconds late, and the next wait starts
    // from there. The tolerance therefore grows by one frame per call.
    EXPECT_NEAR(at[0], 0.5, 0.11);
    EXPECT_NEAR(at[1], 1.0, 0.21);
    EXPECT_NEAR(at[2], 1.5, 0.31);
}

TEST_F(DelayManagerTest, GameTimeWaitsForTimeToRunRealTimeDoesNot) {
    int game = 0, real = 0;
    rt.time.timeScale = 0;
    DelayManager::WaitAndInvoke([&] { ++game; }, 0.5f);
    DelayManager::WaitAndInvoke([&] { ++real; }, 0.5f, true);
    // Two seconds of frames pass while the time scale is 0: enough for the real-time wait, while
    // the game-time wait makes no progress but stays scheduled.
    Run(2);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    rt.time.timeScale = 1;
    Run(1);
    EXPECT_EQ(game, 1);
}

TEST_F(DelayManagerTest, KillAllFromACallbackKeepsItsOwnRepeatAndSurvivesSceneLoads) {
    int killer = 0, other = 0;
    // Due at 0.45 seconds, after the first KillAll at about 0.3, so it would run within the second
    // if it were not cancelled.
    DelayManager::WaitAndInvoke([&] { ++other; }, 0.45f, false, -1);
    DelayManager::WaitAndInvoke(
        [&] {
            ++killer;
            DelayManager::KillAll();
        },
        0.3f, false, 1);
    Run(1);
    EXPECT_EQ(other, 0);   // cancelled before its first call
    EXPECT_EQ(killer, 2);  // its repeat was scheduled after the callback returned
    // The object that carries the waits is marked as kept alive, which is what lets pending delays
    // outlast a scene change.
    EXPECT_TRUE(DelayManager::mono->GetSceneObject().IsKeptAlive());
}

TEST_F(DelayManagerTest, TypedCallbackGetsItsValueAndWaitsArePooled) {
    std::vector<int> got;
    DelayManager::WaitAndInvoke<int>([&](int v) { got.push_back(v); }, 7, 0.2f);
    Run(1);
    // Counted after one complete wait, when a used wait object is available for the loop to take
    // up again.
    const size_t created = BetterWaitForSeconds::CreatedCount();
    for (int i = 0; i < 5; ++i) {
        DelayManager::WaitAndInvoke<int>([&](int v) { got.push_back(v); }, i, 0.1f);
        // Two frames let each 0.1 second wait finish before the next is requested, so one pooled
        // object can serve all five, even though the first wait had a different duration.
        Run(0.2f);
    }
    EXPECT_EQ(got, (std::vector<int>{7, 0, 1, 2, 3, 4}));
    EXPECT_EQ(BetterWaitForSeconds::CreatedCount(), created);  // reused, not made anew
}

TEST(EventManager, WarnsForUnknownNamesAndStaysQuietWhenListenersWereRemoved) {
    Runtime rt;
    LogCapture cap;
    EventManager::NotifyListeners("never");
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Couldn't find the requested event: \"never\""));
    int n = 0;
    std::any seen;
    const auto id = EventManager::AddListener("ping", [&] { ++n; });
    EventManager::AddListener("ping", EventManager::TypedListener([&](const std::any& a) { seen = a; }));
    EventManager::NotifyListeners("ping");
    EventManager::NotifyListeners("ping", std::any(42));
    // The count stays at 1 after two notifications: the one carrying a value goes to the typed
    // listener and not to the plain one.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(std::any_cast<int>(seen), 42);
    EventManager::RemoveListener("ping", id);
    // The capture still holds the warning about the unknown name, which would spoil the count
    // below.
    cap.Clear();
    EventManager::NotifyListeners("ping");
    EXPECT_EQ(n, 1);
    // The name stays known after its plain listener is gone, so notifying it is no longer a
    // mistake worth a warning.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
}

TEST(ExtensionFunctions, RemoveAtFastMovesTheLastElement) {
    std::vector<char> v{'a', 'b', 'c', 'd'};
    ExtensionFunctions::RemoveAtFast(v, 1);
    // The last element fills the gap at index 1, so nothing in between has to be shifted; the
    // price is that the order changes.
    EXPECT_EQ(v, (std::vector<char>{'a', 'd', 'c'}));
}

TEST(ExtensionFunctions, RefusedButtonFlashesAndEndsWhereItStarted) {
    Engine rt;  // the flash is a tween
    auto& o = rt.CreateObject("button");
    auto& image = o.AddComponent<Image>();
    auto& button = o.AddComponent<Button>();
    image.color = Color(0.2f, 0.4f, 0.6f, 1);
    ExtensionFunctions::ButtonNotFunctionalFeedback(button);
    for (int i = 0; i < 6; ++i) rt.Frame(0.02f);  // 0.12 s: at the far end
    EXPECT_NEAR(image.color.g, 0.0f, 1e-3);
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 1.2f, 1e-3);
    // A second flash mid-way snaps back first, so the button never drifts.
    rt.Frame(0.03f);
    ExtensionFunctions::ButtonNotFunctionalFeedback(button);
    // Checked before another frame runs, so the reset happens inside the call itself. Without it
    // the second flash would take the half-grown size as its starting point.
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 1.0f, 1e-5);
    // Twenty frames of 0.02 make 0.4 seconds, enough for the second flash to go out and return to
    // the original colour and size.
    for (int i = 0; i < 20; ++i) rt.Frame(0.02f);
    EXPECT_NEAR(image.color.b, 0.6f, 1e-4);
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 1.0f, 1e-5);
}
