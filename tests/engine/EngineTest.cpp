/*
 * Checks the Engine from outside: type registration, the place of tweens in a frame, which
 * services work during teardown, and how Engine::Current differs from Runtime::Current. The
 * recording helpers write through Note into the vector that journal points at, so callback order
 * can be compared as one list. Each test keeps its Engine or bare Runtime in a local scope,
 * because the current-instance checks depend on which one is alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "WebSkips.h"

using namespace kest;

namespace {
std::vector<std::string>* journal = nullptr;
void Note(const std::string& what) {
    if (journal) journal->push_back(what);
}

int listRuns = 0;
void CountingList(ResourceStore&) { ++listRuns; }

struct LateRecorder : Component {
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

// A system added after the engine's own: its AfterLateUpdate and Render frame the tween step.
struct StageRecorder : FrameSystem {
    void AfterLateUpdate(float, float) override { Note("system:AfterLateUpdate"); }
    void Render() override { Note("system:Render"); }
};

// Reaches the engine's services while the engine is being torn down.
struct UsesServicesOnDestroy : Component {
    // Points at a flag owned by the test, since the component is gone by the time the result is
    // read.
    bool* reached = nullptr;
    void OnDestroy() override {
        Engine& e = Engine::Current();
        e.Tweens().KillByTarget(Ref<Object>(this));
        e.Preferences().SetInt("left", 1);
        *reached = e.Resources().Registry().Find("Camera") != nullptr;
    }
};
}  // namespace

TEST(Engine, RegistersTheRuntimeTypesOnFirstUseAndEachListOnce) {
    Engine engine;
    // The counter outlives a test run, so a repeat in the same process would otherwise start above
    // 0.
    listRuns = 0;
    const FieldRegistry& r = engine.Resources().Registry();
    // One type from each module's list.
    for (const char* type : {"Curve", "Camera", "BoxCollider", "Image", "SoundSource", "Animator"})
        EXPECT_NE(r.Find(type), nullptr) << type;
    LogCapture cap;
    engine.RegisterTypes(&RegisterRuntimeTypes);  // already run: no duplicate registrations
    engine.RegisterTypes(&CountingList);
    engine.RegisterTypes(&CountingList);
    EXPECT_EQ(listRuns, 1);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST(Engine, TweensStepAfterLateUpdateAndBeforeTheOtherSystemsAndRender) {
    std::vector<std::string> log;
    journal = &log;
    {
        Engine engine;
        engine.AddSystem(std::make_unique<StageRecorder>());
        engine.CreateObject("o").AddComponent<LateRecorder>();
        float value = 0;
        engine.Tweens()
            .To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 10.0f)
            .OnUpdate([] { Note("tween"); });
        // Exactly one frame: a second would append its callbacks again and break the exact list
        // comparison.
        engine.Step();
        EXPECT_EQ(log, (std::vector<std::string>{"Update", "LateUpdate", "tween", "system:AfterLateUpdate",
                                                 "system:Render"}));
        EXPECT_GT(value, 0.0f);
    }
    // Cleared while log still exists; a Note call after the test would otherwise push into a
    // destroyed vector.
    journal = nullptr;
}

TEST(Engine, ObjectsDestroyedWithTheEngineStillReachItsServices) {
    bool reached = false;
    {
        Engine engine;
        engine.CreateObject("o").AddComponent<UsesServicesOnDestroy>().reached = &reached;
    }
    // The flag is written last in OnDestroy, so true also shows that the tween and preference
    // calls before it returned.
    EXPECT_TRUE(reached);
    EXPECT_FALSE(Engine::HasCurrent());
}

TEST(Engine, CurrentIsTheEngineAndABareRuntimeIsNone) {
    {
        Engine engine;
        EXPECT_TRUE(Engine::HasCurrent());
        EXPECT_EQ(&Engine::Current(), &engine);
        EXPECT_EQ(&Runtime::Current(), &engine);
    }
    // Built only after the Engine's scope has closed, so a current Engine here could only be a
    // stale one.
    Runtime bare;
    EXPECT_TRUE(Runtime::HasCurrent());
    EXPECT_FALSE(Engine::HasCurrent());
}

TEST(EngineDeathTest, CurrentOnABareRuntimeNamesTheMisuse) {
#if !GTEST_HAS_DEATH_TEST
    KEST_SKIP_ON_WEB(kNeedsSecondProcess);
#else
    // The threadsafe style re-runs the test binary for the child process instead of continuing
    // from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Runtime bare;
            Engine::Current();
        },
        "the current Runtime is not an Engine");
#endif
}

TEST(Engine, BareRuntimeHasNoSceneBuilder) {
    Runtime bare;
    // Must succeed first, so that the failure below comes from the scene builder and not from an
    // unloaded list.
    ASSERT_TRUE(bare.LoadBuildList());
    LogCapture cap;
    EXPECT_FALSE(bare.LoadSceneNow(0));
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "no scene builder is installed"));
}
