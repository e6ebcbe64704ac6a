// Haptics: the vibration service. The template initialises it at start-up, reads the vibration flag
// once, and plays a haptic of a kind when a level starts, completes or fails, and on purchases. The
// desktop has no motor: a played haptic is recorded (tests read Played()) and logged at information
// level as "Haptic: <kind>".
//
// It is a runtime service (a frame system without hooks): Haptics::Install(runtime) adds it and
// Haptics::Current() answers it (nullptr when none is installed). Given a preference store at
// Initialize, the vibration flag is read from and saved under "Kest_VibrationEnabled" (1 on, 0 off;
// absent means on); the store must outlive the service or be detached with Initialize(nullptr).
// Misuse (playing before Initialize) is logged and skipped; code that may run before start-up has
// initialised the service (menus, the level flow, tests without a template root) plays through
// PlayHaptic, which skips quietly.
//
// The motor: where the platform can tell whether the device vibrates, Motor() says so and each
// played haptic also runs on it. The browser page's build asks the browser at install (navigator.vibrate:
// Present, and every haptic becomes a vibration pattern; none: Absent, and the settings menu hides
// its vibration switch). The desktop (and the unit suite under node) reports nothing (Unreported) and keeps
// the switch.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "runtime/core/Runtime.h"

namespace kest {

class PreferenceStore;

enum class HapticKind { Selection, Success, Warning, Failure };
enum class HapticsMotor { Unreported, Present, Absent };

const char* HapticKindName(HapticKind kind);  // "selection", "success", "warning", "failure"

struct HapticEvent {
    HapticKind kind;
    int64_t frame;  // the runtime's frame when it was played
};

class Haptics : public FrameSystem {
public:
    static constexpr std::string_view kVibrationKey = "Kest_VibrationEnabled";

    static Haptics& Install(Runtime& runtime);
    static Haptics* Current();

    // Safe to call again (re-reads the flag from the new store).
    void Initialize(PreferenceStore* preferences = nullptr);
    bool IsInitialized() const { return initialized; }

    bool VibrationEnabled() const { return vibrationEnabled; }
    // Saved to the preference store at once when there is one.
    void SetVibrationEnabled(bool value);

    // Plays (records and logs) a haptic; nothing while vibration is off.
    void Play(HapticKind kind);
    const std::vector<HapticEvent>& Played() const { return played; }
    void ClearPlayed() { played.clear(); }

    HapticsMotor Motor() const { return motor; }
    // Replaces what the platform reported; `play` runs each haptic played while vibration is on.
    void SetMotor(HapticsMotor state, std::function<void(HapticKind)> play = {});

private:
    HapticsMotor motor = HapticsMotor::Unreported;
    std::function<void(HapticKind)> motorPlay;
    PreferenceStore* preferences = nullptr;
    bool initialized = false;
    bool vibrationEnabled = true;
    std::vector<HapticEvent> played;
};

// Plays `kind` on the current service when one is installed and initialised; nothing otherwise.
void PlayHaptic(HapticKind kind);

}  // namespace kest
