// ObjectPool: a scene component that pre-creates copies of configured object templates, parks them
// inactive under its own scene object, and hands them out again (Spawn / Despawn). All operations are
// static and act on the most recently created pool component; once that component is destroyed (with
// its scene) they do nothing until another pool is created.
//
// Copies are made through TemplateInstantiator, which the object-template layer installs (it turns
// an ObjectPoolItem's Object into a new scene object). Copies stay registered to their item by
// instance id for their whole life; a destroyed copy leaves its id behind and is skipped when found
// parked. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "runtime/core/SceneObject.h"

class ObjectPoolItem {
public:
    kest::Ref<kest::Object> Object;  // the object template this item pools
    int32_t Count = 0;               // copies made at start-up

    std::vector<kest::Ref<kest::SceneObject>> poolObjects;  // parked copies, a stack (top = back)
    std::vector<uint64_t> poolObjectsID;                    // instance ids of every copy ever made
};

class ObjectPool : public kest::Component {
public:
    std::vector<ObjectPoolItem> ObjectPoolItems;

    // Makes a new scene object from an object template; answers null when it cannot.
    static inline std::function<kest::SceneObject*(kest::Object& objectTemplate)> TemplateInstantiator;

    // The scene object of the current pool (the parent of parked copies), or none.
    static kest::SceneObject* Instance() { return current ? &current->GetSceneObject() : nullptr; }
    // The current pool's items (the same list as its ObjectPoolItems), or null.
    static std::vector<ObjectPoolItem>* SpawnedObjectPoolItems() {
        return current ? &current->ObjectPoolItems : nullptr;
    }

    void Awake() override;

    // An active copy from the pool `obj` (a copy the pool made) belongs to, or null.
    static kest::SceneObject* Spawn(kest::SceneObject* obj);
    static kest::SceneObject* Spawn(kest::SceneObject* obj, kest::Transform* newParent);
    // Parks a pooled copy; an object the pool did not make is left as it is.
    static void Despawn(kest::SceneObject* obj);
    // Parks it after `t` seconds of game time (at once when t is not above 0).
    static void Despawn(kest::SceneObject* obj, float t);

    static ObjectPoolItem* FindObjectPoolItem(const kest::SceneObject* obj);
    static kest::SceneObject* InstantiatePoolObject(ObjectPoolItem& item);
    static kest::SceneObject* PrepareInstantiatedPoolObject(ObjectPoolItem& item, kest::SceneObject* obj);

private:
    static inline kest::Ref<ObjectPool> current;
};
