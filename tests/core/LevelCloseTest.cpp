// The template root's part of closing a level, on the shipped modules: the celebration effect is
// switched off, every running animation job is completed (not dropped) and every tween is killed
// without completing.
#include <gtest/gtest.h>

#include <limits>

#include "TemplateRoot.h"
#include "base/KestBehaviour.h"
#include "kit/ParticlesHolder.h"
#include "runtime/tween/TweenService.h"
#include "ui/AnimationSystem.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace kest::test;
using namespace KestTemplateNamespace;

namespace {

// A long job that records whether it was asked to finish at once.
struct LongJob : IAnimationJob {
    static inline int completed = 0;
    bool Execute(float deltaTime) override {
        if (deltaTime == std::numeric_limits<float>::infinity()) {
            ++completed;
            return false;
        }
        return true;
    }
    bool CheckAnimatedObject(const Object*) const override { return false; }
    bool IsValid() const override { return true; }
    void Clear() override {}
};

using LevelCloseTest = TemplateRoot;

TEST_F(LevelCloseTest, ClearsTheCelebrationCompletesJobsAndKillsTweensUnfinished) {
    UIModule& ui = *KestTemplate::UI.Get();
    SceneObject* celebration = ui.celebrationParticlesRoot.Get();
    ASSERT_NE(celebration, nullptr);
    ui.PlayCelebrationParticles();
    LongJob::completed = 0;
    AnimationSystem<LongJob>::NewAnimation();
    AnimationSystem<LongJob>::NewAnimation();
    float value = 0;
    bool tweenCompleted = false;
    rt->Tweens().To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 10).OnComplete([&] {
        tweenCompleted = true;
    });
    rt->RunFrames(6);
    ASSERT_TRUE(celebration->ActiveSelf());
    ASSERT_TRUE(ui.celebrationParticles->IsPlaying());
    ASSERT_EQ(AnimationSystem<LongJob>::Instance()->RunningCount(), 2u);
    ASSERT_GT(rt->Tweens().ActiveCount(), 0);
    const float midway = value;
    ASSERT_GT(midway, 0.0f);

    KestBehaviour::TriggerLevelClosed();

    EXPECT_FALSE(celebration->ActiveSelf());
    EXPECT_FALSE(ui.celebrationParticles->IsPlaying());
    EXPECT_EQ(LongJob::completed, 2);
    EXPECT_EQ(AnimationSystem<LongJob>::Instance()->RunningCount(), 0u);
    EXPECT_EQ(rt->Tweens().ActiveCount(), 0);
    EXPECT_FALSE(tweenCompleted);
    rt->RunFrames(6);
    EXPECT_FLOAT_EQ(value, midway);  // left where it was, not jumped to the end
}

}  // namespace
