/*
 * Makes the event channels and their listener components known to the asset layer, so that files
 * can create and connect them.
 */
#include "kit/events/GameEvents.h"

#include "runtime/assets/FieldRegistry.h"

namespace {
// Both fields come from BaseGameEventListener, so one template serves the four listener types. The
// builder is returned so that a caller can add to it.
template <typename L>
kest::TypeBuilder<L> AddListenerType(kest::FieldRegistry& r, const char* name) {
    return r.AddComponentType<L>(name).Field("gameEvent", &L::gameEvent).Field("callbackEvent", &L::callbackEvent);
}
}  // namespace

void RegisterGameEventTypes(kest::FieldRegistry& r) {
    r.AddAssetType<BoolEvent>("BoolEvent");
    r.AddAssetType<FloatEvent>("FloatEvent");
    r.AddAssetType<StringEvent>("StringEvent");
    r.AddAssetType<VoidEvent>("VoidEvent");
    AddListenerType<BoolEventListener>(r, "BoolEventListener");
    AddListenerType<FloatEventListener>(r, "FloatEventListener");
    AddListenerType<StringEventListener>(r, "StringEventListener");
    // Another event may run a void listener's response as if its channel had been raised.
    AddListenerType<VoidEventListener>(r, "VoidEventListener").Method<>("OnEventRaised", [](VoidEventListener& l) {
        l.OnEventRaised(Void{});
    });
}
