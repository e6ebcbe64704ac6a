// BindableEvent<T...>: an event that an object template can bind to operations of other components
// ("editor-bindable"). In a file it is an object {"calls": [{"target": {"ref": "Path", "component":
// "Tutorial"}, "method": "Tutorial.Show"}]}; code adds listeners through AddListener as with a
// CallbackList. Invoke runs the authored calls in order, then the code listeners.
//
// Operations that can be bound are registered by name in KitActions ("Type.Operation"), each with
// the component type it needs. An unknown operation name is reported while the file is decoded (file,
// JSON path, "expected a bound operation"); a target that is missing or of the wrong type when the
// event is raised is logged and skipped. An operation may take the event's argument (bool, float, text)
// or ignore it. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Log.h"

namespace kest {
class FieldRegistry;
}

using EventArgument = std::variant<std::monostate, bool, float, std::string>;

class KitActions {
public:
    using Action = std::function<void(kest::Component&, const EventArgument&)>;
    struct Entry {
        std::type_index type;
        std::string typeName;
        Action action;
    };

    // `call` receives the target as a C; registered once per name (a second one is ignored).
    template <typename C>
    static void Add(const std::string& name, std::function<void(C&, const EventArgument&)> call) {
        if (table.contains(name)) return;
        table.emplace(name, Entry{std::type_index(typeid(C)), name.substr(0, name.find('.')),
                                  [call = std::move(call)](kest::Component& c, const EventArgument& a) {
                                      call(*static_cast<C*>(dynamic_cast<C*>(&c)), a);
                                  }});
        checks.emplace(name, [](kest::Component& c) { return dynamic_cast<C*>(&c) != nullptr; });
    }
    static bool Has(const std::string& name) { return table.contains(name); }
    // Runs the named operation on `target`; false (logged) when it cannot.
    static bool Run(const std::string& name, kest::Component* target, const EventArgument& argument);

private:
    static inline std::map<std::string, Entry> table;
    static inline std::map<std::string, bool (*)(kest::Component&)> checks;
};

// The name of a bound operation, checked against KitActions when a file is decoded.
struct ActionName {
    std::string name;
};

struct PersistentCall {
    kest::Ref<kest::Component> target;
    ActionName method;
};

template <typename... Args>
class BindableEvent {
public:
    std::vector<PersistentCall> calls;

    typename kest::CallbackList<Args...>::Id AddListener(typename kest::CallbackList<Args...>::Listener l) {
        return listeners.AddListener(std::move(l));
    }
    void RemoveListener(typename kest::CallbackList<Args...>::Id id) { listeners.RemoveListener(id); }
    size_t ListenerCount() const { return listeners.Count(); }

    void Invoke(Args... args) const {
        const EventArgument argument = ToArgument(args...);
        for (const PersistentCall& call : calls)
            KitActions::Run(call.method.name, call.target.Get(), argument);
        listeners.Invoke(args...);
    }

private:
    static EventArgument ToArgument() { return std::monostate{}; }
    template <typename A>
    static EventArgument ToArgument(const A& a) {
        if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, float> || std::is_same_v<A, std::string>)
            return a;
        else
            return std::monostate{};
    }
    kest::CallbackList<Args...> listeners;
};

// Registers ActionName, PersistentCall and the four event kinds (VoidCallbackEvent, BoolCallbackEvent,
// FloatCallbackEvent, StringCallbackEvent) with the asset layer.
void RegisterBindableEventTypes(kest::FieldRegistry& r);
