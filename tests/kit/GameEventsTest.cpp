// Event channels and their listeners' events: every listener raised (latest first), a listener
// leaving during a raise, enabling and disabling, and events bound in a template to methods of other
// components, with bad bindings reported at load.
#include "kit/events/GameEvents.h"

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/screen/ScreenUtilities.h"
#include "runtime/core/SceneObject.h"

using namespace kest;

namespace {

// Adds its name to a shared string on each call, so the string shows both who was called and in
// which order.
struct Named : IGameEventListener<float> {
    std::string name;
    std::string* trace;
    // When set, the listener takes itself off this channel from inside its own call, which changes
    // the list while the raise is still going through it.
    BaseGameEvent<float>* leaveFrom = nullptr;
    Named(std::string n, std::string* t) : name(std::move(n)), trace(t) {}
    void OnEventRaised(float) override {
        *trace += name;
        if (leaveFrom) leaveFrom->UnRegisterListener(this);
    }
};

TEST(GameEventTest, RaiseCallsLatestFirstOnceEachAndSurvivesALeavingListener) {
    std::string trace;
    FloatEvent channel;
    Named a("A", &trace), b("B", &trace), c("C", &trace);
    channel.RegisterListener(&a);
    // Registering the same listener again changes nothing: three names are listed after four
    // calls, and A appears once in the trace.
    channel.RegisterListener(&a);
    channel.RegisterListener(&b);
    channel.RegisterListener(&c);
    EXPECT_EQ(channel.ListenerCount(), 3u);
    // C registered last and is called first, so it leaves while B and A are still waiting for
    // their turn.
    c.leaveFrom = &channel;
    channel.Raise(1);
    EXPECT_EQ(trace, "CBA") << "C left during its call; B and A are still reached";
    trace.clear();
    // The departure lasts: the next raise no longer reaches C.
    channel.Raise(2);
    EXPECT_EQ(trace, "BA");
}

class BindingTest : public test::KitFixture {};

TEST_F(BindingTest, ListenersFollowEnableAndFireTheirBoundOperations) {
    // The channel is a resource of its own. The template names it by path and the test loads it by
    // the same path, so both work on one channel object.
    Write("events/Started", R"({"type": "VoidEvent"})");
    Write("panel", R"({"type": "ObjectTemplate", "root": {"name": "Panel", "children": [
        {"name": "Overlay", "active": false},
        {"name": "Tutorial", "components": [{"type": "Tutorial", "fields": {
            "UI": {"ref": "Overlay"}, "NameForSave": "BIND", "MouseButtonDownChecker": false}}]},
        {"name": "Listener", "components": [{"type": "VoidEventListener", "fields": {
            "gameEvent": {"resource": "events/Started"},
            "callbackEvent": [{"target": {"ref": "Tutorial", "component": "Tutorial"},
                               "method": "Show"}]}}]},
        {"name": "Silent", "components": [{"type": "VoidEventListener"}]}
    ]}})");
    SceneObject* panel = Spawn("panel");
    ASSERT_NE(panel, nullptr);
    auto* channel = rt.Resources().Load<VoidEvent>("events/Started");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->ListenerCount(), 1u) << "the listener without a channel registers nowhere";
    // Listener comes before Silent in the template, so this finds the one that has a channel.
    auto* listener = panel->GetComponentInChildren<VoidEventListener>();
    int codeCalls = 0;
    // A listener added in code joins the binding from the template on the same event, and one
    // raise runs both.
    listener->callbackEvent.AddListener([&] { ++codeCalls; });

    // Disabling takes the component off the channel and enabling puts it back, so the first raise
    // reaches nobody and the second is counted once.
    listener->SetEnabled(false);
    channel->Raise();
    EXPECT_EQ(codeCalls, 0);
    listener->SetEnabled(true);
    channel->Raise();
    EXPECT_EQ(codeCalls, 1);
    const auto* tutorial = panel->GetComponentInChildren<Tutorial>();
    EXPECT_TRUE(tutorial->Showing()) << "the bound Tutorial Show ran";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BindingTest, AnUnknownMethodIsReportedWithTheFileAndPath) {
    Write("bad-binding", R"({"type": "ObjectTemplate", "root": {"name": "Root", "children": [
        {"name": "Tutorial", "components": [{"type": "Tutorial"}]},
        {"name": "Listener", "components": [{"type": "VoidEventListener", "fields": {"callbackEvent": [
            {"target": {"ref": "Tutorial", "component": "Tutorial"}, "method": "Explode"}]}}]}]}})");
    // An unknown method is an error that stops the whole template from spawning, unlike a mere
    // warning about a field value.
    EXPECT_EQ(Spawn("bad-binding"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Error, "bad-binding"));
    // The path leads to the exact binding: children/1 is Listener, and callbackEvent/0 is its
    // first entry.
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Error,
                                     "at /root/children/1/components/0/fields/callbackEvent/0/method: expected a "
                                     "method of Tutorial registered for events"));
}

// A method registered both with the event's value and without one is bound by the event's kind: a
// bool channel hands its value on, a void channel runs the form without a value.
TEST_F(BindingTest, TheEventsKindPicksTheMethodWithOrWithoutItsValue) {
    Write("events/Finished", R"({"type": "BoolEvent"})");
    Write("events/Started", R"({"type": "VoidEvent"})");
    // Both listeners name the same component and the same method, ChangeEnabling; only the kind of
    // event differs, so that alone decides which form is bound.
    Write("wired", R"({"type": "ObjectTemplate", "root": {"name": "Root", "children": [
        {"name": "Trail", "components": [{"type": "ScreenTrailForTouch"}]},
        {"name": "OnFinished", "components": [{"type": "BoolEventListener", "fields": {
            "gameEvent": {"resource": "events/Finished"},
            "callbackEvent": [{"target": {"ref": "Trail", "component": "ScreenTrailForTouch"},
                               "method": "ChangeEnabling"}]}}]},
        {"name": "OnStarted", "components": [{"type": "VoidEventListener", "fields": {
            "gameEvent": {"resource": "events/Started"},
            "callbackEvent": [{"target": {"ref": "Trail", "component": "ScreenTrailForTouch"},
                               "method": "ChangeEnabling"}]}}]}]}})");
    SceneObject* root = Spawn("wired");
    ASSERT_NE(root, nullptr);
    auto* trail = root->GetComponentInChildren<ScreenTrailForTouch>();
    ASSERT_NE(trail, nullptr);
    // False is raised first so that the later change to true can only come from the void channel.
    rt.Resources().Load<BoolEvent>("events/Finished")->Raise(false);
    EXPECT_FALSE(trail->Enabling()) << "the bool channel's value reached the method";
    rt.Resources().Load<VoidEvent>("events/Started")->Raise();
    EXPECT_TRUE(trail->Enabling()) << "the void channel ran the form without a value, which turns it on";
}

}  // namespace
