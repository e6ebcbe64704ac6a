#include "ui/AnimationSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <vector>

#include "TempDir.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "ui/AnimationModule.h"
#include "ui/ObjectSetActiveDelayedJob.h"

using namespace KestTemplateNamespace;

namespace {

// A component with an alpha, standing in for a canvas group.
struct Group : kest::Component {
    float alpha = 0;
};

// Fades a group's alpha towards a target over a duration, like the UI's canvas-group fade.
struct FadeJob : IAnimationJob {
    kest::Ref<Group> group;
    float initialAlpha = 0, targetAlpha = 0, speed = 0, t = 0;
    static FadeJob& Start(Group& g, float target, float duration) {
        FadeJob& job = AnimationSystem<FadeJob>::NewAnimation();
        job.group = kest::Ref<Group>(&g);
        job.initialAlpha = g.alpha;
        job.targetAlpha = target;
        // Progress per second: a duration of 0.5 gives 2, so a 0.25 s step moves t by 0.5.
        job.speed = 1 / duration;
        job.t = 0;
        return job;
    }
    bool Execute(float dt) override {
        Group* g = group.Get();
        // The target was destroyed: the job ends without writing anything.
        if (!g) return false;
        t += speed * dt;
        // Any step that takes t to 1 or beyond writes the exact target instead of an interpolated
        // value, so tests can compare the final alpha with EXPECT_EQ.
        if (t < 1) {
            g->alpha = initialAlpha + t * (targetAlpha - initialAlpha);
            return true;
        }
        g->alpha = targetAlpha;
        return false;
    }
    // The null check matters because an emptied reference also yields null: without it, stopping
    // by a null target would match jobs whose group is gone.
    bool CheckAnimatedObject(const kest::Object* o) const override { return o && group.Get() == o; }
    bool IsValid() const override { return static_cast<bool>(group); }
    // Dropping the reference is enough before pooling, since Start overwrites all the numbers.
    void Clear() override { group.Reset(); }
};

// Targets nothing and is always valid, like the UI's delayed show/hide job. Counts its firings; with
// `chain` set, its firing starts another job of its class (as a show with an auto-hide does).
struct CountdownJob : IAnimationJob {
    // Shared by all countdown jobs and kept between tests, so SetUp zeroes it.
    static inline int fired = 0;
    float t = 0;
    int chain = 0;
    static CountdownJob& Start(float delay, int chain = 0) {
        CountdownJob& job = AnimationSystem<CountdownJob>::NewAnimation();
        job.t = delay;
        job.chain = chain;
        return job;
    }
    bool Execute(float dt) override {
        t -= dt;
        if (t > 0) return true;
        ++fired;
        // Runs while the runner is still stepping this very job, so the runner's list grows in the
        // middle of a pass. A chain of 2 gives three firings in total.
        if (chain > 0) Start(1.0f, chain - 1);
        return false;
    }
    // Stopping by target can't reach this job; it ends by firing or by a completing clear.
    bool CheckAnimatedObject(const kest::Object*) const override { return false; }
    // Having no target to lose, it survives clears that drop invalid jobs, including the one on a
    // scene change.
    bool IsValid() const override { return true; }
    void Clear() override { chain = 0; }
};

// Its first step stops every fade of a group: a job stopping jobs of another class mid-pass.
struct StopFadesJob : IAnimationJob {
    kest::Ref<Group> group;
    bool Execute(float) override {
        AnimationSystem<FadeJob>::StopAnimation(group.Get(), false);
        // Matches all stop jobs aimed at this group, so the first one to run also removes its
        // siblings. The false returned afterwards comes from a job that has already been stopped.
        AnimationSystem<StopFadesJob>::StopAnimation(group.Get(), false);  // itself, too
        return false;
    }
    bool CheckAnimatedObject(const kest::Object* o) const override { return o && group.Get() == o; }
    bool IsValid() const override { return static_cast<bool>(group); }
    void Clear() override { group.Reset(); }
};

// A distinct type gets a runner of its own. The inherited Start would create a CountdownJob, so
// that runner stays absent as long as no test asks for a NeverUsedJob directly.
struct NeverUsedJob : CountdownJob {};

class AnimationSystemTest : public ::testing::Test {
protected:
    // Also called in the middle of a test to build a second module after the first was destroyed.
    void SetUp() override {
        ASSERT_TRUE(rt.LoadBuildList());
        auto& obj = rt.CreateObject("Animation");
        // The module has to survive the scene loads whose effect on jobs is being tested.
        rt.KeepAlive(obj);
        module = &obj.AddComponent<AnimationModule>();
        KestTemplate::Animation = kest::Ref<AnimationModule>(module);
        CountdownJob::fired = 0;
    }
    // The reference is static and would otherwise outlive this fixture's engine.
    void TearDown() override { KestTemplate::Animation.Reset(); }

    // Assets with a build list of two empty scenes, for scene changes.
    static kest::RuntimeOptions WithScenes(const TempDir& dir) {
        std::filesystem::create_directories(dir.path / "scenes");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the engine reads it. List order gives the indices for LoadSceneNow: 0 is "game", 1 is
        // "other".
        std::ofstream(dir.path / "scenes" / "build.json") << R"({"scenes": ["game", "other"]})";
        for (const char* name : {"game", "other"}) std::ofstream(dir.path / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
        kest::RuntimeOptions options;
        options.assetDir = dir.path;
        return options;
    }

    Group& MakeGroup(const char* name = "Group") { return rt.CreateObject(name).AddComponent<Group>(); }
    // Call it after a FadeJob has been started; until a runner exists, Instance() is null and must
    // not be dereferenced.
    static AnimationSystem<FadeJob>& Fades() { return *AnimationSystem<FadeJob>::Instance(); }

    // Declared before the engine because the engine's initializer uses it; the directory also
    // outlives the engine on destruction.
    TempDir assets;
    kest::Engine rt{WithScenes(assets)};
    AnimationModule* module = nullptr;
};

TEST_F(AnimationSystemTest, RunsInRealTimeAndNotOnAFrameOfZero) {
    Group& g = MakeGroup();
    FadeJob::Start(g, 1, 0.5f);
    // With game time stopped, the fade can advance only on real time: two 0.25 s frames at speed 2
    // take t to 0.5 and then exactly 1.
    rt.time.timeScale = 0;
    rt.Frame(0);
    EXPECT_EQ(g.alpha, 0);
    rt.Frame(0.25f);
    EXPECT_FLOAT_EQ(g.alpha, 0.5f);
    rt.Frame(0.25f);
    EXPECT_EQ(g.alpha, 1);
    EXPECT_EQ(Fades().RunningCount(), 0u);
}

TEST_F(AnimationSystemTest, SpeedScalesTheFrameTime) {
    Group& g = MakeGroup();
    FadeJob::Start(g, 1, 1);
    Fades().animationSpeed = 2;
    rt.Frame(0.25f);
    // Put back because the runner outlives the module and could carry the speed into later tests.
    Fades().animationSpeed = 1;
    EXPECT_FLOAT_EQ(g.alpha, 0.5f);
}

TEST_F(AnimationSystemTest, FinishedJobsGoBackToThePoolAndAreReused) {
    Group& g = MakeGroup();
    FadeJob* first = &FadeJob::Start(g, 1, 0.1f);
    // Counted with one job already taken out, hence the + 1 below. The check is a lower bound, as
    // earlier tests may have enlarged the pool.
    const size_t idle = Fades().PoolCount();
    EXPECT_GE(idle + 1, 4u);  // a runner starts with four idle jobs
    rt.Frame(0.2f);
    EXPECT_EQ(Fades().PoolCount(), idle + 1);
    EXPECT_EQ(&FadeJob::Start(g, 0, 0.1f), first);  // the last idle job is the one just returned
    EXPECT_FALSE(first->group.Get() == nullptr);
}

TEST_F(AnimationSystemTest, StopByTargetWithAndWithoutCompletion) {
    Group& a = MakeGroup("a");
    Group& b = MakeGroup("b");
    FadeJob::Start(a, 1, 1);
    FadeJob::Start(a, 1, 2);  // two jobs on one target, started in the same frame
    FadeJob::Start(b, 1, 1);
    rt.Frame(0.5f);
    // Both jobs write this alpha, one reaching 0.5 and the other 0.25, so the value depends on
    // which steps last. The test records it rather than assuming an order.
    const float before = a.alpha;
    AnimationSystem<FadeJob>::StopAnimation(&a, false);
    EXPECT_EQ(Fades().RunningCount(), 1u);
    EXPECT_EQ(a.alpha, before);  // not completed: left where it was
    AnimationSystem<FadeJob>::StopAnimation(&b, true);
    EXPECT_EQ(b.alpha, 1);  // completed: the final step ran once
    EXPECT_EQ(Fades().RunningCount(), 0u);

    AnimationSystem<FadeJob>::StopAnimation(nullptr, true);  // matches nothing
    AnimationSystem<NeverUsedJob>::StopAnimation(&a, true);  // no runner yet: nothing
    EXPECT_EQ(AnimationSystem<NeverUsedJob>::Instance(), nullptr);
}

TEST_F(AnimationSystemTest, ClearEverythingCompletesValidJobsOnly) {
    Group& alive = MakeGroup("alive");
    Group& doomed = MakeGroup("doomed");
    auto& obj = rt.CreateObject("hidden");
    ObjectSetActiveDelayedJob::Start(obj, false, 5);
    FadeJob::Start(alive, 1, 5);
    FadeJob& orphan = FadeJob::Start(doomed, 1, 5);
    rt.Destroy(doomed.GetSceneObject());
    // Destruction takes effect here; the orphan's reference is empty from now on, while the job
    // itself still sits in the running list.
    rt.EndOfFrame();
    ASSERT_FALSE(orphan.IsValid());
    const size_t pooled = Fades().PoolCount();

    // The valid fade and the delayed hide get their final step, while the orphan is just returned.
    // Both fades reach the pool, hence pooled + 2.
    module->Clear(false);
    EXPECT_EQ(alive.alpha, 1);
    EXPECT_FALSE(obj.ActiveSelf());
    EXPECT_EQ(Fades().RunningCount(), 0u);
    EXPECT_EQ(Fades().PoolCount(), pooled + 2);
    EXPECT_EQ(AnimationSystem<ObjectSetActiveDelayedJob>::Instance()->RunningCount(), 0u);
}

TEST_F(AnimationSystemTest, ClearInvalidOnlyKeepsValidJobsRunning) {
    Group& alive = MakeGroup("alive");
    Group& doomed = MakeGroup("doomed");
    FadeJob::Start(alive, 1, 1);
    FadeJob::Start(doomed, 1, 1);
    CountdownJob::Start(1);
    rt.Destroy(doomed.GetSceneObject());
    rt.EndOfFrame();

    module->Clear(true);
    EXPECT_EQ(Fades().RunningCount(), 1u);
    EXPECT_EQ(Fades().Running()[0]->group.Get(), &alive);
    EXPECT_EQ(alive.alpha, 0);  // nothing was completed
    EXPECT_EQ(AnimationSystem<CountdownJob>::Instance()->RunningCount(), 1u);
    EXPECT_EQ(CountdownJob::fired, 0);
}

TEST_F(AnimationSystemTest, ActiveSceneChangeDropsOnlyJobsOfDestroyedTargets) {
    // Loaded first so that the group belongs to this scene and is destroyed when the next one
    // replaces it.
    ASSERT_TRUE(rt.LoadSceneNow(0));
    Group& sceneGroup = MakeGroup();
    FadeJob::Start(sceneGroup, 1, 1);
    CountdownJob::Start(1);
    ASSERT_TRUE(rt.LoadSceneNow(1));
    EXPECT_EQ(Fades().RunningCount(), 0u);
    EXPECT_EQ(AnimationSystem<CountdownJob>::Instance()->RunningCount(), 1u);

    // Once the module is disabled it no longer listens.
    FadeJob::Start(MakeGroup(), 1, 1);
    // The last fade's target still dies with its scene, but nobody drops the job, so it stays
    // counted as running.
    module->SetEnabled(false);
    ASSERT_TRUE(rt.LoadSceneNow(0));
    EXPECT_EQ(Fades().RunningCount(), 1u);
}

TEST_F(AnimationSystemTest, JobsStartedDuringAStepWaitForTheNextFrame) {
    // The first job fires at 0.02 s and starts a 1 s job. That one is left with 0.5 s after the
    // next frame and fires when the third brings it to exactly 0.
    CountdownJob::Start(0.01f, /*chain=*/2);
    rt.Frame(0.02f);
    EXPECT_EQ(CountdownJob::fired, 1);
    EXPECT_EQ(AnimationSystem<CountdownJob>::Instance()->RunningCount(), 1u);
    rt.Frame(0.5f);
    EXPECT_EQ(CountdownJob::fired, 1);
    rt.Frame(0.5f);
    EXPECT_EQ(CountdownJob::fired, 2);
}

TEST_F(AnimationSystemTest, CompletingClearKeepsJobsStartedByCompletions) {
    CountdownJob::Start(5, /*chain=*/1);
    // A clear that looped until the list was empty would also complete the chained job and make
    // the count 2.
    module->Clear(false);
    EXPECT_EQ(CountdownJob::fired, 1);
    // The job its completion started is new work, not part of what was cleared.
    EXPECT_EQ(AnimationSystem<CountdownJob>::Instance()->RunningCount(), 1u);
}

TEST_F(AnimationSystemTest, AStepMayStopJobsIncludingItself) {
    Group& g = MakeGroup();
    for (int i = 0; i < 3; ++i) FadeJob::Start(g, 1, 1);
    AnimationSystem<StopFadesJob>::NewAnimation().group = kest::Ref<Group>(&g);
    AnimationSystem<StopFadesJob>::NewAnimation().group = kest::Ref<Group>(&g);
    rt.Frame(0.1f);
    EXPECT_EQ(AnimationSystem<StopFadesJob>::Instance()->RunningCount(), 0u);
    EXPECT_EQ(Fades().RunningCount(), 0u);
    // Each job is in exactly one list: a fresh start hands out distinct jobs.
    FadeJob* a = &FadeJob::Start(g, 1, 1);
    FadeJob* b = &FadeJob::Start(g, 1, 1);
    // A job returned to the pool twice could be handed to two starts at once.
    EXPECT_NE(a, b);
}

TEST_F(AnimationSystemTest, DelayedActivationTargetsItsObject) {
    auto& obj = rt.CreateObject("panel");
    obj.SetActive(false);
    ObjectSetActiveDelayedJob::Start(obj, true, 0.1f);
    rt.Frame(0.05f);
    EXPECT_FALSE(obj.ActiveSelf());
    // 0.05f is exactly half of 0.1f, so this frame lands right on the delay, which must already
    // count as elapsed.
    rt.Frame(0.05f);
    EXPECT_TRUE(obj.ActiveSelf());

    ObjectSetActiveDelayedJob::Start(obj, false, 0.1f);
    AnimationSystem<ObjectSetActiveDelayedJob>::StopAnimation(&obj, false);
    rt.Frame(0.2f);
    EXPECT_TRUE(obj.ActiveSelf());

    // A destroyed target ends the job quietly.
    ObjectSetActiveDelayedJob::Start(obj, false, 0.1f);
    rt.Destroy(obj);
    rt.EndOfFrame();
    rt.Frame(0.2f);
    EXPECT_EQ(AnimationSystem<ObjectSetActiveDelayedJob>::Instance()->RunningCount(), 0u);
}

TEST_F(AnimationSystemTest, RunnersMoveToTheNextModule) {
    Group& g = MakeGroup();
    FadeJob::Start(g, 1, 1);
    // The group lives on its own object, so its fade is dropped for want of a module, not for want
    // of a target.
    rt.Destroy(module->GetSceneObject());
    rt.EndOfFrame();
    EXPECT_EQ(Fades().RunningCount(), 0u);  // nothing would step them any more

    SetUp();
    FadeJob::Start(g, 1, 0.5f);
    // Fades are the only jobs started since the new module appeared, so it must hold their runner,
    // and hold it once.
    ASSERT_EQ(module->AnimationSystems().size(), 1u);
    rt.Frame(0.5f);
    EXPECT_EQ(g.alpha, 1);

    KestTemplate::Animation.Reset();
    rt.Destroy(module->GetSceneObject());
    rt.EndOfFrame();
    // Capturing has to begin before the start below, which is what logs the error.
    kest::LogCapture cap;
    FadeJob::Start(g, 0, 1);
    EXPECT_TRUE(
        cap.ContainsFragment(kest::LogLevel::Error, "no animation module exists; its jobs will not run"));
}

}  // namespace
