// Event fields (CallbackList) bound in a template to methods that component types register: each copy's
// event calls that copy's targets, with the event's arguments or none, and skips a destroyed target;
// a call that names no registered method of the right form fails the load with the file and path.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"

using namespace kest;

namespace {

// The receiver of the events. It counts and stores what reaches it, so a test can tell which copy
// was called, how often and with which values.
struct Bell : Component {
    int rings = 0;
    std::vector<bool> heard;
    void Ring() { ++rings; }
    void Hear(bool value) { heard.push_back(value); }
    // Registered like the others, but its int argument does not match the bool event, so a binding
    // to it must be refused at load.
    void Count(int) {}
};

// The sender, with one event that passes a bool and one that passes nothing.
struct Alarm : Component {
    CallbackList<bool> onAlarm;
    CallbackList<> onReset;
};

// Adds nothing of its own: it checks that methods registered for a base type can be bound through
// a derived one.
struct Loud : Bell {};

class EventFieldTest : public ::testing::Test {
protected:
    // Types must be registered before the first Load, since a template's component and method
    // names are looked up while it loads.
    EventFieldTest() {
        FieldRegistry& r = store.Registry();
        r.AddComponentType<Bell>("Bell")
            .Method("Ring", &Bell::Ring)
            .Method("Hear", &Bell::Hear)
            .Method("Count", &Bell::Count);
        // Base connects Loud to the methods registered for Bell; without it, "Ring" and "Hear"
        // would not be found on a Loud.
        r.AddComponentType<Loud>("Loud").Base<Bell>();
        r.AddComponentType<Alarm>("Alarm")
            .Field("onAlarm", &Alarm::onAlarm)
            .Field("onReset", &Alarm::onReset);
    }
    // A template whose root carries an Alarm with these fields, over a child "Bell" (a Loud, a Bell).
    ObjectTemplate* Load(const std::string& name, const std::string& fields) {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the store reads it. The fields text is pasted in as it is and has to be a whole JSON
        // object.
        std::ofstream(dir.path / (name + ".json")) << R"({"type": "ObjectTemplate", "root": {"name": "Alarm",
          "components": [{"type": "Alarm", "fields": )"
                                                   << fields << R"(}],
          "children": [{"name": "Bell", "components": [{"type": "Loud"}]}]}})";
        // The store looks the template up by file name without ".json" and returns null when the
        // load fails.
        return store.Load<ObjectTemplate>(name);
    }

    // The store is built from this path, so the folder must be declared before it.
    TempDir dir;
    Runtime rt;
    ResourceStore store{dir.path};
};

// The bool event calls two methods on the same target, one that takes the value and one without
// arguments; the reset event calls just the latter.
const char* kBound = R"({
  "onAlarm": [{"target": {"ref": "Bell", "component": "Loud"}, "method": "Hear"},
              {"target": {"ref": "Bell", "component": "Loud"}, "method": "Ring"}],
  "onReset": [{"target": {"ref": "Bell", "component": "Loud"}, "method": "Ring"}]})";

}  // namespace

// Two copies of one template must each be wired to their own child. A binding that kept pointing
// at the template, or at the first copy, would show up in the wrong counts.
TEST_F(EventFieldTest, EachCopyCallsItsOwnTargets) {
    ObjectTemplate* source = Load("alarm", kBound);
    ASSERT_NE(source, nullptr);
    SceneObject* first = source->Instantiate();
    SceneObject* second = source->Instantiate();
    ASSERT_TRUE(first && second);
    // Finds the Loud on the child through its base type, as the search accepts derived components.
    Bell* firstBell = first->GetComponentInChildren<Bell>();
    Bell* secondBell = second->GetComponentInChildren<Bell>();

    first->GetComponent<Alarm>()->onAlarm.Invoke(true);
    first->GetComponent<Alarm>()->onAlarm.Invoke(false);
    // Fired on the second copy alone, so its single ring must come from onReset, and the first
    // copy's count must stay as onAlarm left it.
    second->GetComponent<Alarm>()->onReset.Invoke();
    EXPECT_EQ(firstBell->heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(firstBell->rings, 2);  // a method without arguments, bound to an event with one
    EXPECT_TRUE(secondBell->heard.empty());
    EXPECT_EQ(secondBell->rings, 1);

    // A destroyed target is skipped; the event itself still runs.
    rt.DestroyImmediate(firstBell->GetSceneObject());
    // Created after the destruction, so it collects just what the Invoke logs.
    LogCapture cap;
    first->GetComponent<Alarm>()->onAlarm.Invoke(true);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

// Each row breaks one part of a binding: the list itself, the method's name, its argument type,
// the target's component, the component's type name, the referenced object, or an extra key. The
// expected path points at that part and not merely at the event.
TEST_F(EventFieldTest, CallsThatNameNoRegisteredMethodFailTheLoad) {
    struct Case {
        const char* fields;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"onAlarm": {"method": "Ring"}})",
         "at /root/components/0/fields/onAlarm: expected an array of calls"},
        {R"({"onAlarm": [{"target": {"ref": "Bell", "component": "Loud"}, "method": "Ding"}]})",
         "at /root/components/0/fields/onAlarm/0/method: expected a method of Loud registered for events "
         "that takes "
         "the event's arguments or none, found a string \"Ding\""},
        {R"({"onAlarm": [{"target": {"ref": "Bell", "component": "Loud"}, "method": "Count"}]})",
         "at /root/components/0/fields/onAlarm/0/method: expected a method of Loud registered for events"},
        {R"({"onAlarm": [{"target": {"ref": "Bell"}, "method": "Ring"}]})",
         "at /root/components/0/fields/onAlarm/0/target: expected a component of this template"},
        {R"({"onAlarm": [{"target": {"ref": "Bell", "component": "Bel"}, "method": "Ring"}]})",
         "at /root/components/0/fields/onAlarm/0/target/component: expected the name of a registered "
         "component type"},
        {R"({"onAlarm": [{"target": {"ref": "Nowhere", "component": "Loud"}, "method": "Ring"}]})",
         "at /root/components/0/fields/onAlarm/0/target"},
        {R"({"onAlarm": [{"target": {"ref": "Bell", "component": "Loud"}, "method": "Ring", "args": 1}]})",
         "at /root/components/0/fields/onAlarm/0: expected a call"},
    };
    // A fresh name for each row, bad0, bad1 and so on, so a load cannot be answered by an earlier
    // row's file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new capture for each row, so an error logged by an earlier one cannot satisfy the
        // check.
        LogCapture cap;
        EXPECT_EQ(Load("bad" + std::to_string(n++), c.fields), nullptr);
        // Looks for a fragment because the full message also holds the file's path, which changes
        // with the temporary folder. On a mismatch the first logged entry is printed, or "no
        // error" if nothing was logged.
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, c.fragment))
            << (cap.Entries().empty() ? std::string("no error") : cap.Entries().front().message);
    }
}
