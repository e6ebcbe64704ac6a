// CallbackList<Args...>: the subscriber list behind the modules' events (the shop's coin and
// customization changes). Subscribers are identified by the id Add returns, since callbacks cannot be
// compared. Invoke walks a copy of the list, so a callback may subscribe or unsubscribe (itself or
// others) while the event is being raised; one that was removed during the walk is still called in
// that walk. A callback that throws is logged and the others still run. Main thread only.
#pragma once

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/core/Log.h"

namespace KestTemplateNamespace {

template <typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;
    using Id = int;

    Id Add(Callback callback) {
        const Id id = nextId++;
        callbacks.emplace_back(id, std::move(callback));
        return id;
    }
    void Remove(Id id) {
        std::erase_if(callbacks, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { callbacks.clear(); }
    size_t Count() const { return callbacks.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = callbacks;
        for (const auto& [id, callback] : snapshot) {
            if (!callback) continue;
            try {
                callback(args...);
            } catch (const std::exception& e) {
                kest::Log::Error(kest::Str("An event callback threw: ", e.what()));
            } catch (...) {
                kest::Log::Error("An event callback threw a non-standard exception");
            }
        }
    }

private:
    std::vector<std::pair<Id, Callback>> callbacks;
    Id nextId = 1;
};

}  // namespace KestTemplateNamespace
