#include "kit/events/GameEvents.h"

#include "runtime/assets/FieldRegistry.h"

namespace {
template <typename L>
void AddListenerType(kest::FieldRegistry& r, const char* name) {
    r.AddComponentType<L>(name).Field("gameEvent", &L::gameEvent).Field("callbackEvent", &L::callbackEvent);
}
}  // namespace

void RegisterGameEventTypes(kest::FieldRegistry& r) {
    RegisterBindableEventTypes(r);
    r.AddAssetType<BoolEvent>("BoolEvent");
    r.AddAssetType<FloatEvent>("FloatEvent");
    r.AddAssetType<StringEvent>("StringEvent");
    r.AddAssetType<VoidEvent>("VoidEvent");
    AddListenerType<BoolEventListener>(r, "BoolEventListener");
    AddListenerType<FloatEventListener>(r, "FloatEventListener");
    AddListenerType<StringEventListener>(r, "StringEventListener");
    AddListenerType<VoidEventListener>(r, "VoidEventListener");
    KitActions::Add<VoidEventListener>(
        "VoidEventListener.OnEventRaised",
        [](VoidEventListener& l, const EventArgument&) { l.OnEventRaised(Void{}); });
}
