// LevelFailedMenuUI: the level-failed menu's behaviour, on its element's object, in the two variants
// of the UI module's LevelFailedMenuType (applied here when it is set): RestartOnly (a panel with a
// restart button) and AllowSkip (a countdown ring, a retry through a rewarded ad, and a continue
// button that the countdown presses by itself when it runs out, 5 s of real time by default, paused
// while a button is non-interactable). Hiding the menu stops the countdown.
#pragma once

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"
#include "ui/UIMenu.h"
#include "ui/UIModule.h"

namespace kest {
class Animator;
class Button;
class Image;
}  // namespace kest

namespace KestTemplateNamespace {

class LevelFailedMenuUI : public UIMenu {
public:
    kest::Ref<kest::Animator> levelFailedRestartOnlyModeAnim, levelFailedAllowSkipModeAnim;
    kest::Ref<kest::Button> levelFailedRestartButton, levelFailedRestartButtonRewarded,
        levelFailedContinueButton;
    kest::Ref<kest::Image> levelFailedCountdown, levelFailedCountdownOutline;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnShown(UIModule& ui) override;
    void OnHidden(UIModule& ui) override;
    // Activates the variant's root and deactivates the other's.
    void ApplyType(UIModule::LevelFailedMenu value);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnRestartButtonClicked();
    void OnRewardedRestartButtonClicked();
    void OnContinueButtonClicked();
    void StopCountdown();
    kest::Routine LevelFailedAdvancedAnimationRoutine();

    kest::RoutineHandle levelFailedAdvancedRoutine;  // the AllowSkip countdown, run on the UI module
};

}  // namespace KestTemplateNamespace
