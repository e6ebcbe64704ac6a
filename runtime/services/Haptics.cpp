#include "runtime/services/Haptics.h"

#ifdef KEST_WEB_PAGE
#include <emscripten.h>
#endif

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

#ifdef KEST_WEB_PAGE
namespace {
// One vibration pattern per kind, in milliseconds of buzz and pause: a tick for a selection, a short
// double for a success, a longer double for a warning, a triple for a failure.
void Vibrate(HapticKind kind) {
    struct Pattern {
        int steps[5];
        int count;
    };
    static constexpr Pattern patterns[] = {
        {{12, 0, 0, 0, 0}, 1}, {{20, 60, 30, 0, 0}, 3}, {{40, 60, 40, 0, 0}, 3}, {{60, 50, 60, 50, 60}, 5}};
    const Pattern& p = patterns[static_cast<int>(kind)];
    EM_ASM(
        {
            if (typeof navigator != "undefined" && navigator.vibrate)
                navigator.vibrate(Array.of($0, $1, $2, $3, $4).slice(0, $5));
        },
        p.steps[0], p.steps[1], p.steps[2], p.steps[3], p.steps[4], p.count);
}
}  // namespace
#endif

Haptics& Haptics::Install(Runtime& runtime) {
    if (auto* existing = runtime.GetSystem<Haptics>()) return *existing;
    Haptics& haptics = runtime.AddSystem(std::make_unique<Haptics>());
#ifdef KEST_WEB_PAGE
    const bool vibrates = EM_ASM_INT(
        { return typeof navigator != "undefined" && typeof navigator.vibrate == "function" ? 1 : 0; });
    if (vibrates) {
        haptics.SetMotor(HapticsMotor::Present, &Vibrate);
    } else {
        haptics.SetMotor(HapticsMotor::Absent);
        Log::Info("Haptics: this browser cannot vibrate; the settings show no vibration switch");
    }
#endif
    return haptics;
}

void Haptics::SetMotor(HapticsMotor state, std::function<void(HapticKind)> play) {
    motor = state;
    motorPlay = std::move(play);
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
    played.push_back({kind, Runtime::HasCurrent() ? Runtime::Current().time.frameCount : 0});
    Log::Info(Str("Haptic: ", HapticKindName(kind)));
    if (motorPlay) motorPlay(kind);
}

void PlayHaptic(HapticKind kind) {
    if (Haptics* haptics = Haptics::Current())
        if (haptics->IsInitialized()) haptics->Play(kind);
}

}  // namespace kest
