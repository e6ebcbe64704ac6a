#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/KestBehaviour.h"
#include "base/SingletonBehaviour.h"
#include "runtime/core/Runtime.h"

using namespace kest;

namespace {
std::vector<std::string> calls;

struct Listener : KestBehaviour {
    std::string id;
    bool spawnOnStart = false;
    void OnLevelStarted() override {
        calls.push_back(id);
        if (spawnOnStart) {
            // Cleared before the creation, so a later pass makes no second newcomer.
            spawnOnStart = false;
            // The id is set after AddComponent returns; that is early enough, because the pass
            // reaches the newcomer after this callback has ended.
            Runtime::Current().CreateObject("late").AddComponent<Listener>().id = "late";
        }
    }
    SceneObject* destroyAtOnce = nullptr;  // destroyed with DestroyImmediate from OnLevelFinished
    void OnLevelFinished(bool success) override {
        calls.push_back(id + (success ? ":won" : ":lost"));
        // The pointer is emptied first because the victim may be this listener's own object, and
        // then no member may be touched after the call.
        if (SceneObject* victim = std::exchange(destroyAtOnce, nullptr)) Runtime::Current().DestroyImmediate(*victim);
    }
};

struct Solo : SingletonBehaviour<Solo> {
    int started = 0;
    void OnLevelStarted() override { ++started; }
};

class KestBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Runtime rt;
};
}  // namespace

TEST_F(KestBehaviourTest, ListenerCreatedDuringPassIsCalledInSamePass) {
    KestBehaviour::TriggerLevelStarted();  // empty list: nothing happens
    auto& a = rt.CreateObject("a").AddComponent<Listener>();
    a.id = "a";
    a.spawnOnStart = true;
    rt.CreateObject("b").AddComponent<Listener>().id = "b";
    KestBehaviour::TriggerLevelStarted();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "late"}));
}

TEST_F(KestBehaviourTest, DestroyedListenersLeaveTheList) {
    auto& a = rt.CreateObject("a").AddComponent<Listener>();
    a.id = "a";
    auto& b = rt.CreateObject("b").AddComponent<Listener>();
    b.id = "b";
    // Destroy is deferred, so the first pass below still meets the object and the second runs
    // after the step has removed it.
    rt.Destroy(a.GetSceneObject());
    KestBehaviour::TriggerLevelFinished(true);  // a is being destroyed: skipped
    rt.Step();
    KestBehaviour::TriggerLevelFinished(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:won", "b:lost"}));
    EXPECT_EQ(KestBehaviour::Behaviours().size(), 1u);
}

TEST_F(KestBehaviourTest, ListenerDestroyedAtOnceDuringPassSkipsNoOther) {
    // b destroys an earlier listener, or itself, at once from inside the pass: the listeners after it
    // must still be called, and the list holds only the live ones afterwards.
    for (const char* victimId : {"a", "b"}) {
        SCOPED_TRACE(victimId);
        calls.clear();
        std::map<std::string, Listener*> byId;
        for (const char* id : {"a", "b", "c", "d"}) {
            byId[id] = &rt.CreateObject(id).AddComponent<Listener>();
            byId[id]->id = id;
        }
        // Victim "a" shortens the list in front of the running position, where a plain index would
        // step over c; victim "b" removes the listener being called.
        byId["b"]->destroyAtOnce = &byId[victimId]->GetSceneObject();
        KestBehaviour::TriggerLevelFinished(true);
        EXPECT_EQ(calls, (std::vector<std::string>{"a:won", "b:won", "c:won", "d:won"}));
        EXPECT_EQ(KestBehaviour::Behaviours().size(), 3u);
        calls.clear();
        KestBehaviour::TriggerLevelFinished(false);
        EXPECT_EQ(calls.size(), 3u);
        for (const std::string& call : calls) EXPECT_NE(call, std::string(victimId) + ":lost");
        // The victim's entry now dangles, so its id is compared before any pointer is used. The
        // others go at once, since both rounds share one runtime.
        for (auto& [id, listener] : byId)
            if (id != victimId) rt.DestroyImmediate(listener->GetSceneObject());
        EXPECT_TRUE(KestBehaviour::Behaviours().empty());
    }
}

TEST_F(KestBehaviourTest, DuplicateSingletonDestroysItselfAndNeverListens) {
    auto& first = rt.CreateObject("first").AddComponent<Solo>();
    auto& secondObject = rt.CreateObject("second");
    secondObject.AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), &first);
    KestBehaviour::TriggerLevelStarted();
    rt.Step();
    EXPECT_EQ(first.started, 1);
    EXPECT_EQ(secondObject.GetComponent<Solo>(), nullptr);  // the component went, the object stays
    EXPECT_EQ(KestBehaviour::Behaviours().size(), 1u);

    // Once the holder is gone the slot is empty, so a later instance takes it instead of counting
    // as a duplicate.
    rt.Destroy(first.GetSceneObject());
    rt.Step();
    EXPECT_EQ(Solo::Instance(), nullptr);
    auto& third = rt.CreateObject("third").AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), &third);
}
