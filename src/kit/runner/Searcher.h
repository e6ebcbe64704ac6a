// The runner kit's area search: SearcherBehavior sweeps a sphere along its up axis every
// SearchInterval seconds of game time and hands the callback every component of a type that lies in
// front of or beside it; ExampleSearcherBehavior searches for DamageableUnit and kills what it finds.
// Searches are repeating delayed calls (DelayManager), so a level change cancels them with every
// other pending call.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#include "base/DelayManager.h"
#include "runtime/core/Component.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsTypes.h"
#include "runtime/physics/PhysicsWorld.h"

class SearcherBehavior : public kest::Component {
public:
    kest::QueryTriggers queryTriggerInteraction = kest::QueryTriggers::Collide;
    uint32_t SearchLayerMask = 0xffffffffu;
    float Radius = 1;
    float SearchInterval = 1;
    float MaxDistance = 1;

    // Starts a repeating search for components of type T; false (logged) when T is searched already.
    template <typename T>
    bool StartSearch(std::function<void(const std::vector<T*>&)> callback, int hitLength);
    // One search now: the callback gets every T in front of or beside this object (none at all
    // when the sweep hit nothing).
    template <typename T>
    void Search(const std::function<void(const std::vector<T*>&)>& callback);

    void Awake() override;

private:
    std::map<std::type_index, std::vector<kest::RaycastHit>> hitListLookUp;
};

class ExampleSearcherBehavior : public SearcherBehavior {
public:
    void Awake() override;
};

// ---- template definitions -------------------------------------------------------------------------

template <typename T>
bool SearcherBehavior::StartSearch(std::function<void(const std::vector<T*>&)> callback, int hitLength) {
    const std::type_index key(typeid(T));
    if (hitListLookUp.contains(key)) {
        kest::Log::Error(
            kest::Str("SearcherBehavior on '", GetSceneObject().Name(),
                      "': a search for this component type is running already; the first one goes on"));
        return false;
    }
    hitListLookUp.emplace(key, std::vector<kest::RaycastHit>(static_cast<size_t>(std::max(1, hitLength))));
    kest::Ref<SearcherBehavior> self(this);
    DelayManager::WaitAndInvoke(
        [self, callback = std::move(callback)] {
            if (SearcherBehavior* s = self.Get())
                if (s->IsActiveAndEnabled()) s->Search<T>(callback);
        },
        SearchInterval, false, -1);
    return true;
}

template <typename T>
void SearcherBehavior::Search(const std::function<void(const std::vector<T*>&)>& callback) {
    auto found = hitListLookUp.find(std::type_index(typeid(T)));
    if (found == hitListLookUp.end()) return;
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    if (!world) return;
    std::vector<kest::RaycastHit>& buffer = found->second;
    const kest::Transform& self = GetTransform();
    const kest::Vec3 origin = self.Position();
    const int hits = world->SphereCast(origin, Radius, self.Up(), buffer, MaxDistance, SearchLayerMask,
                                       queryTriggerInteraction);
    if (hits <= 0) return;
    static std::vector<T*> collected;  // reused: searches run one at a time on the main thread
    collected.clear();
    const kest::Vec3 forward = self.Forward();
    for (int i = 0; i < hits; ++i) {
        kest::Collider* c = buffer[static_cast<size_t>(i)].GetCollider();
        if (!c) continue;
        T* target = c->GetSceneObject().template GetComponent<T>();
        if (!target || std::find(collected.begin(), collected.end(), target) != collected.end()) continue;
        const kest::Vec3 offset = target->GetTransform().Position() - origin;
        // In front or exactly beside; "exactly" allows for the rounding of a rotated axis.
        if (glm::dot(forward, offset) >= -1e-5f * glm::length(offset)) collected.push_back(target);
    }
    if (callback) callback(collected);
}
