/*
 * Turns a request for a vibration into an entry in an in-memory list and a log line. Initialize
 * has to come before Play, which otherwise just warns. SetVibrationEnabled writes through to the
 * store given there, while Play looks at the cached flag alone.
 */
#include "runtime/services/Haptics.h"

#include "runtime/core/Log.h"
#include "runtime/storage/PreferenceStore.h"

namespace kest {

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return "selection";
        case HapticKind::Success:
            return "success";
        case HapticKind::Warning:
            return "warning";
        case HapticKind::Failure:
            return "failure";
    }
    return "unknown";
}

Haptics& Haptics::Install(Runtime& runtime) {
    if (auto* existing = runtime.GetSystem<Haptics>()) return *existing;
    return runtime.AddSystem(std::make_unique<Haptics>());
}

Haptics* Haptics::Current() {
    return Runtime::HasCurrent() ? Runtime::Current().GetSystem<Haptics>() : nullptr;
}

void Haptics::Initialize(PreferenceStore* store) {
    preferences = store;
    initialized = true;
    // Only a stored 1 means on, so a stored 2 reads as off; with no store the flag keeps its
    // current value.
    if (preferences) vibrationEnabled = preferences->GetInt(kVibrationKey, 1) == 1;
}

void Haptics::SetVibrationEnabled(bool value) {
    vibrationEnabled = value;
    if (!preferences) return;
    preferences->SetInt(kVibrationKey, value ? 1 : 0);
    preferences->Save();
}

void Haptics::Play(HapticKind kind) {
    if (!initialized) {
        Log::Warning(
            Str("Haptics: Play(", HapticKindName(kind), ") called before Initialize; call Initialize first"));
        return;
    }
    if (!vibrationEnabled) return;
    // Frame 0 also stands for a haptic played while no runtime is current.
    played.push_back({kind, Runtime::HasCurrent() ? Runtime::Current().time.frameCount : 0});
    Log::Info(Str("Haptic: ", HapticKindName(kind)));
}

}  // namespace kest
