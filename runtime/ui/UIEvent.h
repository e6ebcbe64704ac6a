// CallbackList: the editor-bindable callback list of UI components (a button's onClick, a pointer
// listener's events). Listeners run in the order they were added; each call is guarded so that an
// exception in one listener is logged and the others still run. Invoke walks a copy, so listeners may
// add or remove listeners (themselves included) while it runs; such changes apply from the next call.
#pragma once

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

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners.emplace_back(nextId, std::move(listener));
        return nextId++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    size_t Count() const { return listeners.size(); }
    bool Empty() const { return listeners.empty(); }

    void Invoke(Args... args) const {
        if (listeners.empty()) return;
        const auto snapshot = listeners;
        for (const auto& [id, listener] : snapshot) {
            try {
                listener(args...);
            } catch (const std::exception& e) {
                Log::Error(Str("Exception in a UI callback: ", e.what()));
            } catch (...) {
                Log::Error("Unknown exception in a UI callback");
            }
        }
    }

private:
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

}  // namespace kest
