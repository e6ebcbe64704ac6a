// SceneObject: a named node of the scene with a Transform and a list of components.
//
// Ownership: a Scene owns its scene objects (parents and children alike); an object owns its
// components. Everything else keeps Ref<SceneObject> / Ref<Component>. Objects are created through the
// Runtime (Runtime::CreateObject) so that they join the active scene and the lifecycle.
// Activation: an object is active in the hierarchy when it and all its parents are active; becoming
// active runs Awake/OnEnable on its components (parents first, components in order), leaving runs
// OnDisable and ends the routines of its components. Destroy is deferred to the end of the frame and
// takes the children with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "runtime/core/Transform.h"

namespace kest {

class Scene;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }
    // Layers are 0 to 31; anything else is logged and ignored.
    void SetLayer(int value);

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    Transform& GetTransform() { return *transform; }
    const Transform& GetTransform() const { return *transform; }
    Scene* GetScene() const { return scene; }
    // Where the object stands in its scene's object list: increases with every object the scene
    // takes in (created there or moved there), so comparing it gives the scene's walk order without
    // walking the scene. Systems that keep their own component lists sort by it.
    uint64_t SceneOrder() const { return sceneOrder; }
    bool IsKeptAlive() const;
    bool IsBeingDestroyed() const { return destroying; }

    // Adds a component; on an active object it is awoken and enabled at once.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    Component& AddComponentOwned(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (!c->destroying)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components)
            if (!c->destroying)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first: this object first, then each child subtree in sibling order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object, then its parent, and so on up.
    template <typename T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    friend class Component;
    Component& Attach(std::unique_ptr<Component> component);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false;  // set when the object joins a scene under active parents
    bool destroying = false;
    bool constructing = false;  // built from a template: lifecycle waits until construction ends
    Scene* scene = nullptr;
    uint64_t sceneOrder = 0;
    Transform* transform = nullptr;  // components[0]
    std::vector<std::unique_ptr<Component>> components;
};

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform->Children())
        if (T* t = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return;
    for (const auto& c : components)
        if (!c->destroying)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform->Children())
        child->GetSceneObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->transform->Parent() ? &o->transform->Parent()->GetSceneObject() : nullptr)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return owner->GetComponentInParent<T>();
}

}  // namespace kest
