// Component: the base of every behaviour attached to a scene object, and its lifecycle.
//
// The runtime calls, for each component, in this order:
//   Awake      once, when the component exists on an object that is active in the hierarchy
//              (at once when added to an active object, else when the object is first activated);
//   OnEnable   each time it becomes enabled on an active object (right after Awake the first time);
//   Start      once, in the frame stage "before first frame", before its first FixedUpdate/Update;
//   FixedUpdate each physics step, Update each frame, LateUpdate after all updates of the frame;
//   OnTriggerEnter / OnTriggerExit after a physics step, with the other collider;
//   OnDisable  when disabled, when its object leaves the active hierarchy, or before destruction;
//   OnDestroy  once, when it is destroyed (destruction is deferred to the end of the frame).
// Only enabled components on active objects get Start, the updates and trigger calls. A component
// destroyed during a frame gets no further calls except OnDisable/OnDestroy.
// Components are owned by their SceneObject; everyone else keeps a Ref<T>.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"

namespace kest {

class SceneObject;
class Transform;
class Collider;
class Runtime;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, not being destroyed, and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // True once Destroy was called on the component or on its object (or a parent).
    bool IsBeingDestroyed() const;
    bool HasAwoken() const { return awoken; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Timed routines owned by this component; they end when it is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Deferred: the component is removed at the end of the frame.
    void Destroy();

    // Lifecycle, overridden by behaviours; all do nothing here.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    // Transform opts out of the enabled flag and the update lists.
    virtual bool TakesLifecycle() const { return true; }

private:
    friend class SceneObject;
    friend class Runtime;
    SceneObject* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledState = false;  // OnEnable called and OnDisable not yet
    bool destroying = false;
    bool destroyed = false;  // OnDestroy has run
    int32_t updateSlot = -1;  // index in the runtime's update list, -1 when not listed
    bool startPending = false;
};

// Plain alias: every component here has an enabled flag, so there is no separate behaviour base.
using Behaviour = Component;

}  // namespace kest
