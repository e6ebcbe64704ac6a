#include "kit/ObjectPool.h"

#include <algorithm>

#include "base/DelayManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"

void ObjectPool::Awake() {
    current = kest::Ref<ObjectPool>(this);
    // New copies are parked through the ordinary Despawn, which ignores the null of a failed
    // creation. A Count of 3 leaves three inactive copies, and a negative one makes none.
    for (ObjectPoolItem& item : ObjectPoolItems)
        for (int32_t i = 0; i < item.Count; ++i) Despawn(InstantiatePoolObject(item));
}

kest::SceneObject* ObjectPool::InstantiatePoolObject(ObjectPoolItem& item) {
    kest::Object* objectTemplate = item.Object.Get();
    if (!objectTemplate) {
        kest::Log::Error("ObjectPool: an item has no object template; no copy made");
        return nullptr;
    }
    if (!TemplateInstantiator) {
        kest::Log::Error("ObjectPool: no object-template instantiation is installed; no copy made");
        return nullptr;
    }
    kest::SceneObject* copy = TemplateInstantiator(*objectTemplate);
    if (!copy) return nullptr;
    copy->SetName(copy->Name() + "(Pooling)");
    return PrepareInstantiatedPoolObject(item, copy);
}

// Recording the id is what lets Spawn and Despawn recognise the copy later; without it both would
// ignore the object.
kest::SceneObject* ObjectPool::PrepareInstantiatedPoolObject(ObjectPoolItem& item, kest::SceneObject* obj) {
    if (obj) item.poolObjectsID.push_back(obj->InstanceId());
    return obj;
}

// The result points into the pool's item list, so it must not be kept across a change to that
// list's size.
ObjectPoolItem* ObjectPool::FindObjectPoolItem(const kest::SceneObject* obj) {
    auto* items = SpawnedObjectPoolItems();
    if (!obj || !items) return nullptr;
    const uint64_t id = obj->InstanceId();
    for (ObjectPoolItem& item : *items)
        if (std::find(item.poolObjectsID.begin(), item.poolObjectsID.end(), id) != item.poolObjectsID.end())
            return &item;
    return nullptr;
}

// `obj` only selects the item: it is not itself handed out unless it happens to be the parked copy
// on top of the stack.
kest::SceneObject* ObjectPool::Spawn(kest::SceneObject* obj) {
    ObjectPoolItem* item = FindObjectPoolItem(obj);
    if (!item) return nullptr;
    // Parked copies can have been destroyed since (with a scene, say): skip them.
    while (!item->poolObjects.empty()) {
        kest::SceneObject* copy = item->poolObjects.back().Get();
        item->poolObjects.pop_back();
        if (copy && !copy->IsBeingDestroyed()) {
            copy->SetActive(true);
            return copy;
        }
    }
    return InstantiatePoolObject(*item);
}

// The plain Spawn leaves a reused copy under the pool's object; this one moves it to the new
// parent.
kest::SceneObject* ObjectPool::Spawn(kest::SceneObject* obj, kest::Transform* newParent) {
    kest::SceneObject* copy = Spawn(obj);
    if (copy) copy->GetTransform().SetParent(newParent);
    return copy;
}

void ObjectPool::Despawn(kest::SceneObject* obj) {
    ObjectPoolItem* item = FindObjectPoolItem(obj);
    if (!item) return;
    // Parking a copy twice would let two Spawns hand out the same object.
    kest::Ref<kest::SceneObject> ref(obj);
    if (std::find(item->poolObjects.begin(), item->poolObjects.end(), ref) != item->poolObjects.end()) return;
    item->poolObjects.push_back(ref);
    // Instance cannot be null here, since an item is found only while there is a current pool.
    obj->GetTransform().SetParent(&Instance()->GetTransform());
    obj->SetActive(false);
}

void ObjectPool::Despawn(kest::SceneObject* obj, float t) {
    if (!obj) return;
    // Written as a negation so that a NaN delay also parks the copy at once.
    if (!(t > 0)) {
        Despawn(obj);
        return;
    }
    // If the copy is destroyed during the wait, the Ref gives null and Despawn does nothing.
    DelayManager::WaitAndInvoke([ref = kest::Ref<kest::SceneObject>(obj)] { Despawn(ref.Get()); }, t, false);
}
