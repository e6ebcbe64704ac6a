/*
 * Pins down the order and timing of component callbacks through creation, activation, frames and
 * destruction, and also covers lookups, parenting and rotations. Recorder writes "id:hook" entries
 * to the vector a global pointer names; the fixture points it at its own log. Take empties that
 * log, so an expectation covers what happened since the previous Take. Within a frame the order is
 * physics step, Start, Update, LateUpdate, and then deferred destruction.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

using namespace kest;

namespace {
// Null outside a running test, which makes Note do nothing.
std::vector<std::string>* journal = nullptr;

struct Recorder : Component {
    std::string id;
    explicit Recorder(std::string i = "r") : id(std::move(i)) {}
    void Note(const char* what) {
        if (journal) journal->push_back(id + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    // Runs before the fixture's members are destroyed, so callbacks raised while the runtime is
    // torn down are not recorded.
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
    Runtime rt;
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(LifecycleTest, AddedToActiveObjectRunsFullOrderOverFrames) {
    auto& o = rt.CreateObject("a");
    o.AddComponent<Recorder>("a");
    // Both hooks have run by the time AddComponent returns, because the object is already active.
    EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable"}));
    rt.Frame(0.02f);  // exactly one physics step; Start comes after it, so no FixedUpdate yet
    EXPECT_EQ(Take(), (V{"a:Start", "a:Update", "a:LateUpdate"}));
    rt.Frame(0.02f);
    EXPECT_EQ(Take(), (V{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationParentsFirst) {
    auto& parent = rt.CreateObject("p");
    parent.SetActive(false);
    auto& child = rt.CreateObject("c", &parent.GetTransform());
    child.AddComponent<Recorder>("c");
    // Added after the child's component on purpose: the order expected below follows the
    // hierarchy, not the order of adding.
    parent.AddComponent<Recorder>("p");
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (V{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(Take(), (V{"p:OnDisable", "c:OnDisable"}));
    rt.Step();
    // An inactive object gets no Start either, although a whole frame has passed.
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, ConstructionDefersLifecycleUntilFinished) {
    auto& root = rt.CreateObjectUnderConstruction("root");
    // The child is made in the ordinary way, yet it waits too, because its parent is still under
    // construction.
    auto& child = rt.CreateObject("child", &root.GetTransform());
    root.AddComponent<Recorder>("root");
    child.AddComponent<Recorder>("child");
    EXPECT_TRUE(Take().empty());
    rt.FinishConstruction(root);
    EXPECT_EQ(Take(), (V{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
    auto& o = rt.CreateObject("a");
    // On an active object OnEnable would run inside AddComponent, before the component could be
    // disabled.
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>("a");
    r.SetEnabled(false);
    o.SetActive(true);
    rt.Step();
    EXPECT_EQ(Take(), (V{"a:Awake"}));
    r.SetEnabled(true);
    rt.Step();
    // Start was held back through the disabled frame and runs in the first enabled one, after
    // OnEnable.
    EXPECT_EQ(Take(), (V{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadNoneAfterwards) {
    auto& parent = rt.CreateObject("p");
    auto& child = rt.CreateObject("c", &parent.GetTransform());
    Ref<Recorder> r(&child.AddComponent<Recorder>("c"));
    Ref<SceneObject> pref(&parent);
    rt.Step();
    // Throws away the start-up entries so that the check below sees the destruction alone.
    Take();
    rt.Destroy(parent);
    EXPECT_TRUE(r);  // still there until the end of the frame
    // Called on its own instead of a full Step, so no update entries mix with the destruction.
    rt.EndOfFrame();
    // Only the parent was destroyed; the child's component still gets both hooks.
    EXPECT_EQ(Take(), (V{"c:OnDisable", "c:OnDestroy"}));
    EXPECT_FALSE(r);
    EXPECT_FALSE(pref);
    EXPECT_EQ(rt.ActiveScene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyedDuringFrameGetsNoFurtherUpdates) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        void Update() override {
            // The Ref reads none once the victim is gone, so later frames do not destroy it again.
            if (victim) Runtime::Current().Destroy(*victim);
        }
    };
    // Created before the victim, so its Update runs first in the same pass.
    auto& k = rt.CreateObject("k").AddComponent<Killer>();
    auto& v = rt.CreateObject("v");
    v.AddComponent<Recorder>("v");
    k.victim = Ref<SceneObject>(&v);
    Take();
    rt.Step();
    // Start had already run before the Update pass began. Update and LateUpdate are then withheld,
    // and the destruction follows at the end of the frame.
    EXPECT_EQ(Take(), (V{"v:Start", "v:OnDisable", "v:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyComponentAloneKeepsObject) {
    auto& o = rt.CreateObject("a");
    auto& r = o.AddComponent<Recorder>("a");
    r.Destroy();
    rt.Step();
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(rt.ActiveScene().ObjectCount(), 1u);
    // There is no Start because the component is destroyed before its first frame, but OnDisable
    // and OnDestroy still pair with OnEnable and Awake.
    EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleTest, LookupsSearchChildrenDepthFirstAndParents) {
    struct Marker : Component {
        int id = 0;
    };
    auto& root = rt.CreateObject("root");
    auto& a = rt.CreateObject("a", &root.GetTransform());
    auto& a1 = rt.CreateObject("a1", &a.GetTransform());
    auto& b = rt.CreateObject("b", &root.GetTransform());
    a1.AddComponent<Marker>().id = 1;
    b.AddComponent<Marker>().id = 2;
    // The marker on a1 lies two levels down, the one on b just one. Depth-first search enters a
    // completely before b and gives 1; breadth-first would give 2.
    EXPECT_EQ(root.GetComponentInChildren<Marker>()->id, 1);
    EXPECT_EQ(root.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(a1.GetTransform().Root(), &root.GetTransform());
    root.AddComponent<Marker>().id = 9;
    // The upward search begins at the object itself, so a1 finds its own marker 1, while a has
    // none and goes on to the root's 9.
    EXPECT_EQ(a1.GetComponentInParent<Marker>()->id, 1);
    EXPECT_EQ(a.GetComponentInParent<Marker>()->id, 9);
    EXPECT_EQ(root.GetTransform().Find("a/a1"), &a1.GetTransform());
}

TEST_F(LifecycleTest, ReparentKeepsWorldOrLocalPlacement) {
    auto& p = rt.CreateObject("p");
    p.GetTransform().SetPosition({10, 0, 0});
    p.GetTransform().SetLocalScale({2, 2, 2});
    p.GetTransform().SetEulerAngles({0, 90, 0});
    auto& c = rt.CreateObject("c");
    c.GetTransform().SetPosition({10, 0, 2});
    // True keeps the world placement: the offset (0,0,2) from the parent becomes local (-1,0,0)
    // once the 90 degree turn and the scale of 2 are undone.
    c.GetTransform().SetParent(&p.GetTransform(), true);
    EXPECT_NEAR(glm::distance(c.GetTransform().Position(), Vec3(10, 0, 2)), 0, 1e-5);
    // World scale 1 under a parent scaled by 2 needs a local scale of 0.5.
    EXPECT_NEAR(c.GetTransform().LocalScale().x, 0.5f, 1e-6);
    auto& d = rt.CreateObject("d");
    d.GetTransform().SetLocalPosition({0, 0, 1});
    d.GetTransform().SetParent(&p.GetTransform(), false);
    // Local (0,0,1) under a parent turned 90 degrees and scaled 2 lands at (12, 0, 0).
    EXPECT_NEAR(glm::distance(d.GetTransform().Position(), Vec3(12, 0, 0)), 0, 1e-5);
    // Without a parent, local and world placement are the same, so the kept world position shows
    // up as the local one.
    d.GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(glm::distance(d.GetTransform().LocalPosition(), Vec3(12, 0, 0)), 0, 1e-5);
}

TEST(Transform, EulerRoundTripAndLookAlong) {
    Runtime rt;
    auto& o = rt.CreateObject("o");
    // Different angle triples can describe one rotation, so the rotations are compared instead of
    // the angles. A pitch of 90 degrees is the gimbal lock case, where yaw and roll turn about the
    // same axis.
    for (Vec3 e : {Vec3(30, 45, 10), Vec3(0, 270, 0), Vec3(350, 10, 5), Vec3(90, 0, 0)}) {
        o.GetTransform().SetEulerAngles(e);
        const Quat back = QuatFromEulerDegrees(o.GetTransform().EulerAngles());
        // A quaternion and its negative are the same rotation, so a dot product of -1 is as good
        // as 1.
        EXPECT_NEAR(std::abs(glm::dot(back, o.GetTransform().Rotation())), 1.0f, 1e-4) << e.x << "," << e.y;
    }
    o.GetTransform().SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(glm::distance(o.GetTransform().Forward(), Vec3(1, 0, 0)), 0, 1e-5);
    o.GetTransform().LookAlong({0, 0, -1});
    EXPECT_NEAR(glm::distance(o.GetTransform().Forward(), Vec3(0, 0, -1)), 0, 1e-5);
    // The forward direction alone would leave roll open; this shows that the object stays upright.
    EXPECT_NEAR(glm::distance(o.GetTransform().Up(), Vec3(0, 1, 0)), 0, 1e-5);
}

TEST_F(LifecycleTest, ObjectsMadeUnderAParentDuringItsAwakeAreActivatedInTheSameWalk) {
    // A parent whose Awake spawns a child under one of its own not-yet-activated children.
    struct Spawner : Component {
        void Awake() override {
            // Parents awake first, so the holder is not active yet at this point.
            Transform* holder = GetTransform().Find("holder");
            auto& made = Runtime::Current().CreateObjectUnderConstruction("made", holder);
            made.AddComponent<Recorder>("made");
            Runtime::Current().FinishConstruction(made);
        }
    };
    auto& root = rt.CreateObjectUnderConstruction("root");
    rt.CreateObject("holder", &root.GetTransform());
    root.AddComponent<Spawner>();
    rt.FinishConstruction(root);
    SceneObject* made = root.GetTransform().Find("holder/made") ? &root.GetTransform().Find("holder/made")->GetSceneObject() : nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->ActiveInHierarchy());
    // One entry of each kind: the object is neither missed nor activated twice by
    // FinishConstruction and the walk around it.
    EXPECT_EQ(Take(), (V{"made:Awake", "made:OnEnable"}));
}

namespace {
// Throws from the hook it is told to, a standard exception or (with `unknown`) anything else.
struct Thrower : Component {
    std::string hook;
    bool unknown = false;
    void Throw(const char* now) {
        // The comparison is by text, and a name that matches no hook throws nothing.
        if (hook != now) return;
        // An int is not derived from std::exception, so there is no what() text, and the expected
        // message ends after the object name.
        if (unknown) throw 42;
        throw std::runtime_error("boom");
    }
    void FixedUpdate() override { Throw("FixedUpdate"); }
    void Update() override { Throw("Update"); }
    void LateUpdate() override { Throw("LateUpdate"); }
};
}  // namespace

TEST_F(LifecycleTest, ExceptionInAnUpdatePassIsLoggedWithComponentAndObjectAndThePassGoesOn) {
    struct Case {
        const char* hook;
        bool unknown;
        const char* message;
    };
    const Case cases[] = {
        {"FixedUpdate", false, "Exception in FixedUpdate of (anonymous namespace)::Thrower on 'bomb': boom"},
        {"Update", false, "Exception in Update of (anonymous namespace)::Thrower on 'bomb': boom"},
        {"LateUpdate", false, "Exception in LateUpdate of (anonymous namespace)::Thrower on 'bomb': boom"},
        {"Update", true, "Unknown exception in Update of (anonymous namespace)::Thrower on 'bomb'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto& bomb = rt.CreateObject("bomb");
        auto& thrower = bomb.AddComponent<Thrower>();
        thrower.hook = c.hook;
        thrower.unknown = c.unknown;
        // Created after the thrower so that it comes later in each pass and would lose its call if
        // an exception ended the pass.
        auto& after = rt.CreateObject("after");
        after.AddComponent<Recorder>("after");
        rt.Step();  // Start: both join the update list, thrower first
        Take();
        // Update and LateUpdate already threw once in the step above, so capturing starts here to
        // keep the count at one.
        LogCapture cap;
        rt.Frame(rt.time.fixedDeltaTime);  // one physics step, one Update, one LateUpdate
        EXPECT_TRUE(cap.Contains(LogLevel::Error, c.message));
        EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
        EXPECT_EQ(Take(), (V{"after:FixedUpdate", "after:Update", "after:LateUpdate"}));
        // Both objects go at once, because a thrower left over would add its own error to the next
        // round.
        rt.DestroyImmediate(bomb);
        rt.DestroyImmediate(after);
        // Drops the OnDisable and OnDestroy entries of the recorder just destroyed.
        Take();
    }
}
