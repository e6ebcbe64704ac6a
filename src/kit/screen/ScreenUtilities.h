// Screen utilities of the kit: an on-screen finger image that follows the pointer (tilting toward
// where it moves, fading out while the pointer stays still), a trail that follows the finger in the
// world, one-time tutorial overlays remembered in the preference store ("TUTORIAL_" + NameForSave),
// a click-to-action base for buttons, empty action bases, and an example pair showing how event
// channels are wired. Each is configured in an object template.
// Preferences are written through the engine's store at once (SaveAsShown), so a tutorial shown in
// one run stays hidden in the next.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "kit/events/GameEvents.h"
#include "runtime/assets/Asset.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Routine.h"

namespace kest {
class FieldRegistry;
class Image;
class Sprite;
class TrailRenderer;
class Button;
}  // namespace kest

class FingerMonitor : public kest::Component {
public:
    bool Enabled = true;
    kest::Ref<kest::Sprite> NormalFinger;
    kest::Ref<kest::Sprite> TappedFinger;
    kest::Ref<kest::Image> image;
    float RotateAmount = 45;
    float LerpModifier = 10;
    float InvisibleDuration = 1;

    void Update() override;
    bool Faded() const { return _faded; }

private:
    void FadeTo(float alpha);
    kest::Vec3 _lastMousePosition{0};
    float _invisibleDuration = 0;
    bool _faded = false;
};

class ScreenTrailForTouch : public kest::Component {
public:
    kest::Ref<kest::TrailRenderer> Effect;
    float MousePositionZ = 0.33f;

    void Update() override;
    void ChangeEnabling(bool value);
    bool Enabling() const { return _enabling; }

private:
    void Switch(bool on);
    bool _enabling = true;
};

class Tutorial : public kest::Component {
public:
    kest::Ref<kest::SceneObject> UI;
    bool StartOnAwake = false;
    std::string NameForSave = "GAMEPLAY";
    bool MouseButtonDownChecker = true;
    bool ShowAlways = false;

    std::string PrefsKey() const { return "TUTORIAL_" + NameForSave; }
    bool IsItShown() const;
    void OnEnable() override;
    void Show();
    void Hide();
    void SaveAsShown();
    bool Showing() const;

private:
    kest::Routine DismissWatcher();
};

class TakeScreenshot : public kest::Component {
public:
    int32_t actionKey = 's';
    std::string storageFolderName = "Screenshots";
    std::filesystem::path storageFolderPath() const;
};

// Runs Execute on every click of the button on the same object.
class ExecuteOnButtonClick : public kest::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    virtual void Execute() = 0;

protected:
    kest::Ref<kest::Button> btn;

private:
    int subscription = 0;
};

class MonoAction : public kest::Component {};
template <typename T>
class MonoActionOf : public MonoAction {};
class SOAction : public kest::Asset {};
template <typename T>
class SOActionOf : public SOAction {};

class ExampleGameplayElement : public kest::Component {
public:
    void OnGameStarted(Void);
    void OnGameFinished(bool success);
};

class ExampleUIPanel : public kest::Component {
public:
    kest::Ref<VoidEvent> OnGameStarted;
    kest::Ref<BoolEvent> OnGameFinished;

    void Awake() override;
    void Start() override;
    void StartGame();
};

void RegisterScreenUtilityTypes(kest::FieldRegistry& r);
