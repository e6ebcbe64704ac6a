#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/tween/TweenService.h"

using namespace kest;

namespace {

struct Dummy : Object {};

// A float property whose writes are counted, so tests can see a setter that was (not) called.
struct Prop {
    float value = 0;
    int writes = 0;
    std::function<float()> Get() {
        return [this] { return value; };
    }
    std::function<void(float)> Set() {
        return [this](float v) {
            value = v;
            ++writes;
        };
    }
};

class TweenServiceTest : public ::testing::Test {
protected:
    TweenBuilder Linear(Prop& p, float end, float duration) {
        return tweens.To(p.Get(), p.Set(), end, duration).SetEase(Ease::Linear);
    }
    // Steps the game and real clocks together, in equal frames.
    void Run(float seconds, int frames) {
        for (int i = 0; i < frames; ++i) tweens.Update(seconds / frames, seconds / frames);
    }

    TweenService tweens;
};

}  // namespace

TEST_F(TweenServiceTest, DrivesAValueWithTheDefaultEaseAndCompletesOnce) {
    Prop p;
    int completed = 0;
    int updates = 0;
    TweenHandle h = tweens.To(p.Get(), p.Set(), 10.0f, 1.0f).OnComplete([&] { ++completed; }).OnUpdate([&] {
        ++updates;
    });
    EXPECT_EQ(p.writes, 0);  // nothing happens before the first Update
    tweens.Update(0.5f, 0.5f);
    EXPECT_NEAR(p.value, 7.5f, 1e-5f);  // out-quad at half time
    EXPECT_TRUE(h.IsActive());
    tweens.Update(0.6f, 0.6f);
    EXPECT_EQ(p.value, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    tweens.Update(1, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(p.writes, 2);
}

TEST_F(TweenServiceTest, ButtonFlashYoyoEndsOnTheStartColourAndScale) {
    Dummy button;
    Color colour{0.2f, 0.4f, 0.6f, 1};
    Vec3 scale{1, 2, 1};
    auto flash = [&] {
        tweens.CompleteByTarget(&button);
        tweens.To([&] { return colour; }, [&](Color c) { colour = c; }, Color::Red(), 0.12f)
            .SetLoops(2, LoopType::Yoyo)
            .SetTarget(&button);
        tweens.To([&] { return scale; }, [&](Vec3 s) { scale = s; }, scale * 1.2f, 0.12f)
            .SetLoops(2, LoopType::Yoyo)
            .SetTarget(&button);
    };
    flash();
    tweens.Update(0.12f, 0.12f);
    EXPECT_EQ(colour, Color::Red());  // there...
    EXPECT_NEAR(scale.y, 2.4f, 1e-5f);
    Run(0.12f, 2);
    EXPECT_EQ(colour, (Color{0.2f, 0.4f, 0.6f, 1}));  // ...and back again after 0.24 s
    EXPECT_EQ(scale, (Vec3{1, 2, 1}));
    EXPECT_EQ(tweens.ActiveCount(), 0);

    // A second flash during the first snaps back to the start before flashing again.
    flash();
    tweens.Update(0.05f, 0.05f);
    EXPECT_NE(colour, (Color{0.2f, 0.4f, 0.6f, 1}));
    flash();
    EXPECT_EQ(colour, (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(scale, (Vec3{1, 2, 1}));
    EXPECT_EQ(tweens.ActiveCount(), 2);
    Run(0.24f, 4);
    EXPECT_EQ(scale, (Vec3{1, 2, 1}));
}

TEST_F(TweenServiceTest, KillAndCompleteByIdTargetOrAll) {
    struct Case {
        const char* name;
        std::function<int(TweenService&, Dummy&)> stop;
        bool completes;
    };
    const Case cases[] = {
        {"kill by id", [](TweenService& t, Dummy&) { return t.KillById("fade"); }, false},
        {"complete by id", [](TweenService& t, Dummy&) { return t.KillById("fade", true); }, true},
        {"kill by target", [](TweenService& t, Dummy& d) { return t.KillByTarget(&d); }, false},
        {"complete by target", [](TweenService& t, Dummy& d) { return t.CompleteByTarget(&d); }, true},
        {"kill all", [](TweenService& t, Dummy&) { return t.KillAll() - 1; }, false},
        {"complete all", [](TweenService& t, Dummy&) { return t.KillAll(true) - 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenService t;
        Dummy target;
        Dummy other;
        Prop picked;
        Prop bystander;
        int completed = 0;
        t.To(picked.Get(), picked.Set(), 10.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetId("fade")
            .SetTarget(&target)
            .OnComplete([&] { ++completed; });
        t.To(bystander.Get(), bystander.Set(), 10.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetId("other")
            .SetTarget(&other);
        t.Update(0.25f, 0.25f);

        EXPECT_EQ(c.stop(t, target), 1);
        EXPECT_EQ(picked.value, c.completes ? 10.0f : 2.5f);
        EXPECT_EQ(completed, c.completes ? 1 : 0);
        t.Update(0.25f, 0.25f);
        EXPECT_EQ(picked.value, c.completes ? 10.0f : 2.5f);  // no longer moves
        EXPECT_EQ(completed, c.completes ? 1 : 0);
    }
}

TEST_F(TweenServiceTest, StopsMatchNothingForAnUnknownIdOrANoneTarget) {
    Prop p;
    Dummy target;
    Linear(p, 1, 1).SetTarget(&target);
    Linear(p, 1, 1);
    EXPECT_EQ(tweens.KillById("nope"), 0);
    EXPECT_EQ(tweens.KillByTarget(Ref<Object>()), 0);  // the untargeted tween is not "none"'s
    EXPECT_EQ(tweens.ActiveCount(), 2);
}

TEST_F(TweenServiceTest, RealTimeTweensRunWhileTheGameClockIsStopped) {
    Prop real;
    Prop game;
    Linear(real, 1, 1).SetUpdate(UpdateClock::Real);
    Linear(game, 1, 1);
    tweens.Update(0, 0.5f);
    EXPECT_NEAR(real.value, 0.5f, 1e-6f);
    EXPECT_EQ(game.writes, 0);
    tweens.Update(0.25f, 0);
    EXPECT_NEAR(real.value, 0.5f, 1e-6f);
    EXPECT_NEAR(game.value, 0.25f, 1e-6f);
}

TEST_F(TweenServiceTest, LoopsRestartOrYoyoAndEndlessOnesCompleteOnTheirEndValue) {
    Prop restart;
    Prop yoyo3;
    Prop endless;
    Linear(restart, 1, 1).SetLoops(3);
    Linear(yoyo3, 1, 1).SetLoops(3, LoopType::Yoyo);
    TweenHandle forever = Linear(endless, 1, 1).SetLoops(-1, LoopType::Yoyo);
    tweens.Update(1.25f, 1.25f);
    EXPECT_NEAR(restart.value, 0.25f, 1e-5f);
    EXPECT_NEAR(yoyo3.value, 0.75f, 1e-5f);
    tweens.Update(2, 2);
    EXPECT_EQ(restart.value, 1.0f);
    EXPECT_EQ(yoyo3.value, 1.0f);  // an odd number of yoyo loops ends at the end value
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Run(1000.5f, 1000);
    EXPECT_NEAR(endless.value, 0.25f, 1e-2f);  // 1003.75 s: 0.75 s into a backward loop
    EXPECT_TRUE(forever.Complete());
    EXPECT_EQ(endless.value, 1.0f);
}

TEST_F(TweenServiceTest, DelayWaitsBeforeReadingTheStartValue) {
    Prop p;
    Linear(p, 10, 1).SetDelay(0.5f);
    tweens.Update(0.4f, 0.4f);
    EXPECT_EQ(p.writes, 0);
    p.value = 6;                // moved by someone else during the delay: the tween starts from here
    tweens.Update(0.6f, 0.6f);  // the last 0.1 s of delay, then 0.5 s of play
    EXPECT_NEAR(p.value, 8.0f, 1e-5f);
}

TEST_F(TweenServiceTest, DestroyedTargetDropsTheTweenWithoutCallingIt) {
    auto target = std::make_unique<Dummy>();
    Prop p;
    int callbacks = 0;
    TweenHandle h = Linear(p, 1, 1).SetTarget(target.get()).OnUpdate([&] { ++callbacks; }).OnComplete([&] {
        ++callbacks;
    });
    tweens.Update(0.5f, 0.5f);
    ASSERT_EQ(p.writes, 1);
    target.reset();
    tweens.Update(0.6f, 0.6f);
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);

    // Completing a tween whose target is gone drops it silently as well.
    auto second = std::make_unique<Dummy>();
    Linear(p, 1, 1).SetTarget(second.get()).OnComplete([&] { ++callbacks; });
    second.reset();
    EXPECT_EQ(tweens.KillAll(true), 1);
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(TweenServiceTest, CallbacksMayKillAndCreateTweensMidPass) {
    Prop first;
    Prop second;
    Prop made;
    // The first tween ends this frame and kills everything: the second, later in the same pass,
    // must not be stepped again.
    Linear(first, 1, 0.1f).OnComplete([&] {
        tweens.KillAll();
        Linear(made, 1, 1);
    });
    Linear(second, 1, 1);
    tweens.Update(0.2f, 0.2f);
    EXPECT_EQ(second.writes, 0);
    EXPECT_EQ(made.writes, 0);  // made during the pass: starts on the next Update
    EXPECT_EQ(tweens.ActiveCount(), 1);
    tweens.Update(0.5f, 0.5f);
    EXPECT_NEAR(made.value, 0.5f, 1e-6f);

    // A tween that kills itself from its own on-update is not completed afterwards.
    Prop self;
    int completed = 0;
    TweenHandle h;
    h = Linear(self, 1, 0.1f).OnUpdate([&] { h.Kill(); }).OnComplete([&] { ++completed; });
    tweens.Update(1, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(self.writes, 1);
}

TEST_F(TweenServiceTest, CompletingFromACompletionCallbackCompletesEachTweenOnce) {
    Prop a;
    Prop b;
    int aDone = 0;
    int bDone = 0;
    Linear(a, 1, 1).SetId("x").OnComplete([&] {
        ++aDone;
        tweens.KillById("x", true);  // b completes here; a is already ending
    });
    Linear(b, 1, 1).SetId("x").OnComplete([&] { ++bDone; });
    EXPECT_EQ(tweens.KillAll(true), 1);  // b was completed by a's callback, not by the walk
    EXPECT_EQ(aDone, 1);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(b.value, 1.0f);
}

TEST_F(TweenServiceTest, StaleHandlesNeverReachTheTweenThatReusedTheirSlot) {
    Prop p;
    Prop q;
    TweenHandle old = Linear(p, 1, 0.1f);
    tweens.Update(1, 1);
    const size_t capacity = tweens.PoolCapacity();
    TweenHandle fresh = Linear(q, 1, 1);
    EXPECT_EQ(tweens.PoolCapacity(), capacity);  // the slot was reused...
    EXPECT_FALSE(old.IsActive());                // ...but the old handle knows
    EXPECT_FALSE(old.Kill());
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(TweenHandle().IsActive());

    // Steady churn beside the running tween settles on one more slot and stays there.
    for (int i = 0; i < 100; ++i) {
        Linear(p, 1, 0.01f);
        tweens.Update(0.001f, 0.001f);
        tweens.Update(0.01f, 0.01f);
        EXPECT_EQ(tweens.PoolCapacity(), capacity + 1);
    }
}

TEST_F(TweenServiceTest, ThrowingCallbacksAreLoggedAndThrowingSettersStopTheirTween) {
    LogCapture cap;
    Prop p;
    int after = 0;
    Linear(p, 1, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
    Linear(p, 1, 0.1f).OnComplete([&] { ++after; });
    TweenHandle bad =
        tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("no"); }, 1.0f, 1.0f);
    tweens.Update(0.5f, 0.5f);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "A tween's on-complete callback threw: boom"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "A tween's setter threw: no; the tween was stopped"));
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(bad.IsActive());
}

TEST_F(TweenServiceTest, MisuseIsLoggedAndSkipped) {
    LogCapture cap;
    Prop p;
    EXPECT_FALSE(tweens.To<float>(nullptr, p.Set(), 1.0f, 1.0f).IsActive());
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "TweenService::To needs both a getter and a setter; no tween was made"));

    Linear(p, 1, 1).OnUpdate([&] { tweens.Update(1, 1); });
    tweens.Update(0.1f, 0.1f);
    EXPECT_TRUE(
        cap.Contains(LogLevel::Error,
                     "TweenService::Update was called from inside a tween callback; the call was skipped"));
    EXPECT_NEAR(p.value, 0.1f, 1e-6f);
}
