// Event channels and bindable events: every listener raised (latest first), a listener leaving
// during a raise, enabling and disabling, and events bound in a template to operations of other
// components, with bad bindings reported at load.
#include "kit/events/GameEvents.h"

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/screen/ScreenUtilities.h"
#include "runtime/core/SceneObject.h"

using namespace kest;

namespace {

struct Named : IGameEventListener<float> {
    std::string name;
    std::string* trace;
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
    channel.RegisterListener(&a);
    channel.RegisterListener(&b);
    channel.RegisterListener(&c);
    EXPECT_EQ(channel.ListenerCount(), 3u);
    c.leaveFrom = &channel;
    channel.Raise(1);
    EXPECT_EQ(trace, "CBA") << "C left during its call; B and A are still reached";
    trace.clear();
    channel.Raise(2);
    EXPECT_EQ(trace, "BA");
}

class BindingTest : public test::KitFixture {};

TEST_F(BindingTest, ListenersFollowEnableAndFireTheirBoundOperations) {
    Write("events/Started", R"({"type": "VoidEvent"})");
    Write("panel", R"({"type": "ObjectTemplate", "root": {"name": "Panel", "children": [
        {"name": "Overlay", "active": false},
        {"name": "Tutorial", "components": [{"type": "Tutorial", "fields": {
            "UI": {"ref": "Overlay"}, "NameForSave": "BIND", "MouseButtonDownChecker": false}}]},
        {"name": "Listener", "components": [{"type": "VoidEventListener", "fields": {
            "gameEvent": {"resource": "events/Started"},
            "callbackEvent": {"calls": [{"target": {"ref": "Tutorial", "component": "Tutorial"},
                                         "method": "Tutorial.Show"}]}}}]},
        {"name": "Silent", "components": [{"type": "VoidEventListener"}]}
    ]}})");
    SceneObject* panel = Spawn("panel");
    ASSERT_NE(panel, nullptr);
    auto* channel = rt.Resources().Load<VoidEvent>("events/Started");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->ListenerCount(), 1u) << "the listener without a channel registers nowhere";
    auto* listener = panel->GetComponentInChildren<VoidEventListener>();
    int codeCalls = 0;
    listener->callbackEvent.AddListener([&] { ++codeCalls; });

    listener->SetEnabled(false);
    channel->Raise();
    EXPECT_EQ(codeCalls, 0);
    listener->SetEnabled(true);
    channel->Raise();
    EXPECT_EQ(codeCalls, 1);
    const auto* tutorial = panel->GetComponentInChildren<Tutorial>();
    EXPECT_TRUE(tutorial->Showing()) << "the bound Tutorial.Show ran";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BindingTest, AnUnknownOperationIsReportedWithTheFileAndPath) {
    Write("bad-binding", R"({"type": "ObjectTemplate", "root": {"name": "Root", "components": [
        {"type": "VoidEventListener", "fields": {"callbackEvent": {"calls": [
            {"target": null, "method": "Tutorial.Explode"}]}}}]}})");
    EXPECT_EQ(Spawn("bad-binding"), nullptr);
    EXPECT_TRUE(
        log.ContainsFragment(LogLevel::Error,
                             "at /root/components/0/fields/callbackEvent/calls/0/method: expected a bound "
                             "operation (Type.Operation registered with the kit), found a string "
                             "\"Tutorial.Explode\""));
}

TEST_F(BindingTest, ABindingWhoseTargetIsGoneIsSkippedWithAWarning) {
    VoidCallbackEvent event;
    event.calls.push_back(PersistentCall{nullptr, ActionName{"Tutorial.Show"}});
    int code = 0;
    event.AddListener([&] { ++code; });
    event.Invoke();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Warning, "Bound operation \"Tutorial.Show\" has no target"));
}

}  // namespace
