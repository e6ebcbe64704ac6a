// SceneOrderedList: a system's own list of the components it drives, kept by registration (a
// component adds itself when enabled and removes itself when disabled), and handed out in the order
// a walk of the scenes would give: the active scene first, then the kept-alive one, each by
// SceneObject::SceneOrder, then by the component's place on its object. Keeping that order matters:
// draws of equal depth, blending and the random draws of particle effects follow it, so a run
// draws and plays exactly as a scene walk made it.
// The order is checked on each read and the list re-sorted in place only when something moved
// (a registration, an object moved into the kept-alive scene); neither allocates in steady state.
// Holds raw pointers: every registered component unregisters before it is destroyed (its
// OnDisable runs first). Main thread only.
#pragma once

#include <algorithm>
#include <tuple>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

namespace kest {

template <typename T>
class SceneOrderedList {
public:
    // Adding a component already there does nothing.
    void Add(T& item) {
        if (std::find(items.begin(), items.end(), &item) == items.end()) items.push_back(&item);
    }
    void Remove(const T& item) { std::erase(items, &item); }
    bool Contains(const T& item) const { return std::find(items.begin(), items.end(), &item) != items.end(); }
    size_t Size() const { return items.size(); }
    void Clear() { items.clear(); }

    // The registered components in scene order.
    const std::vector<T*>& Ordered(Runtime& runtime) {
        const Scene* active = &runtime.ActiveScene();
        auto before = [active](const T* a, const T* b) { return Key(*a, active) < Key(*b, active); };
        if (!std::is_sorted(items.begin(), items.end(), before))
            std::sort(items.begin(), items.end(), before);
        return items;
    }

private:
    // Components of one object keep the order they were added in, which is their instance ids' order.
    static std::tuple<int, uint64_t, uint64_t> Key(const T& c, const Scene* active) {
        const SceneObject& o = c.GetSceneObject();
        return {o.GetScene() == active ? 0 : 1, o.SceneOrder(), c.InstanceId()};
    }
    std::vector<T*> items;
};

}  // namespace kest
