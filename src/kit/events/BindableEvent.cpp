/*
 * Carries out operations that files name as text, and teaches the asset layer to read those names.
 * A name is checked against KitActions when it is decoded, so operations must be registered before
 * the files that use them are read. The target can only be checked when the event is raised, which
 * Run does.
 */
#include "kit/events/BindableEvent.h"

#include "kit/events/GameEvents.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"

bool KitActions::Run(const std::string& name, kest::Component* target, const EventArgument& argument) {
    const auto found = table.find(name);
    if (found == table.end()) {
        kest::Log::Error(kest::Str("Bound operation \"", name, "\" is not registered; the call is skipped"));
        return false;
    }
    if (!target) {
        kest::Log::Warning(
            kest::Str("Bound operation \"", name, "\" has no target (missing or destroyed); skipped"));
        return false;
    }
    // The stored action dereferences the result of a dynamic_cast, so this test must pass first.
    // Add fills table and checks together, so at() finds each name that is in table.
    if (!checks.at(name)(*target)) {
        kest::Log::Error(kest::Str("Bound operation \"", name, "\" needs a ", found->second.typeName, " on '",
                                   target->GetSceneObject().Name(), "'; skipped"));
        return false;
    }
    found->second.action(*target, argument);
    // True means that the operation was called; it says nothing about its outcome.
    return true;
}

void RegisterBindableEventTypes(kest::FieldRegistry& r) {
    r.RegisterValueType<ActionName>(
        "ActionName", [](const nlohmann::json& j, ActionName& out, kest::DecodeContext& ctx) {
            if (!j.is_string()) return false;
            const std::string name = j.get<std::string>();
            if (!KitActions::Has(name)) {
                ctx.Fail("a bound operation (Type.Operation registered with the kit)", j);
                return false;
            }
            // Only the name is kept; Run looks the action up again on each call.
            out.name = name;
            return true;
        });
    r.AddRecordType<PersistentCall>("PersistentCall")
        .Field("target", &PersistentCall::target)
        .Field("method", &PersistentCall::method);
    r.AddRecordType<VoidCallbackEvent>("VoidCallbackEvent").Field("calls", &VoidCallbackEvent::calls);
    r.AddRecordType<BoolCallbackEvent>("BoolCallbackEvent").Field("calls", &BoolCallbackEvent::calls);
    r.AddRecordType<FloatCallbackEvent>("FloatCallbackEvent").Field("calls", &FloatCallbackEvent::calls);
    r.AddRecordType<StringCallbackEvent>("StringCallbackEvent").Field("calls", &StringCallbackEvent::calls);
}
