// CallbackList<Args...>: the subscriber list behind events, for the runtime's UI components (a
// button's onClick) and for the template's and the game's module events (coin and customization
// changes, level finished). Listeners are identified by the id AddListener returns, since callbacks
// cannot be compared, and run in the order they were added. Invoke walks a copy of the list, so a
// listener may add or remove listeners (itself included) while the event is being raised; such
// changes apply from the next Invoke. Each call is guarded: a listener that throws is logged and the
// others still run. An empty callback is skipped. Main thread only.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/core/Log.h"

namespace kest {

template <typename... Args>
class CallbackList {
public:
    using Listener = std::function<void(Args...)>;
    using Id = int;

    // Returns an id for RemoveListener.
    Id AddListener(Listener listener) {
        listeners.emplace_back(nextId, std::move(listener));
        return nextId++;
    }
    void RemoveListener(Id id) {
        std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    size_t Count() const { return listeners.size(); }
    bool Empty() const { return listeners.empty(); }

    void Invoke(Args... args) const {
        if (listeners.empty()) return;
        const auto snapshot = listeners;
        for (const auto& [id, listener] : snapshot) {
            if (!listener) continue;
            try {
                listener(args...);
            } catch (const std::exception& e) {
                Log::Error(Str("Exception in an event callback: ", e.what()));
            } catch (...) {
                Log::Error("Unknown exception in an event callback");
            }
        }
    }

private:
    std::vector<std::pair<Id, Listener>> listeners;
    Id nextId = 1;
};

}  // namespace kest
