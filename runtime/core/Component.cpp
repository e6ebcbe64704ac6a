/*
 * Answers queries from the component's own flags and its owner, and passes enabling, routines and
 * destruction to the current Runtime, with SetEnabled and StartRoutine checking the owner and
 * destruction state first.
 */
#include "runtime/core/Component.h"

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

namespace kest {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner->GetTransform(); }
const std::string& Component::Name() const { return owner->Name(); }

void Component::SetEnabled(bool value) {
    if (!TakesLifecycle() || enabled == value) return;
    enabled = value;
    // The flag is already stored, so a change made during the owner's construction is kept even
    // though the Runtime isn't told of it here.
    if (!owner || owner->constructing || destroying) return;
    Runtime& rt = Runtime::Current();
    // Enabling before Awake changes only the flag, whereas disabling is passed on whether or not
    // the owner is active.
    if (value && owner->ActiveInHierarchy() && awoken)
        rt.EnableComponent(*this);
    else if (!value)
        rt.DisableComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !IsBeingDestroyed() && owner && owner->ActiveInHierarchy();
}

bool Component::IsBeingDestroyed() const { return destroying || (owner && owner->IsBeingDestroyed()); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner || !owner->ActiveInHierarchy() || destroying) {
        Log::Warning(Str("Routine couldn't be started because the object '", owner ? owner->Name() : "?",
                         "' is inactive or being destroyed"));
        return {};
    }
    return Runtime::Current().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Runtime::Current().Routines().Stop(handle); }
void Component::StopAllRoutines() { Runtime::Current().Routines().StopAllOf(*this); }

void Component::Destroy() { Runtime::Current().Destroy(*this); }

}  // namespace kest
