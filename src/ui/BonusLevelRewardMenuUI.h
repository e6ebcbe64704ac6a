// BonusLevelRewardMenuUI: the bonus reward menu's behaviour, on its element's object: a level's coin
// reward multiplied by a rewarded ad, in the two variants of the UI module's BonusLevelRewardMenuType
// (RotatingStick: the multiplier is read off a swinging stick caught on pointer down;
// PredefinedMultiplier: a fixed one). The amount, the fixed multiplier and the variant are the UI
// module's settings, applied here when they are set.
//
// The menu is answered once per show (bonusLevelRewardGiven): by a reward, which hides it and shows
// the level-completed menu 1.5 s later while the coins fly, or by a continue button, at once. The
// continue buttons wait 1.5 s of real time after each show.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"
#include "ui/UIMenu.h"
#include "ui/UIModule.h"

namespace kest {
class Animator;
class Button;
class Text;
}  // namespace kest

class PointerEventListener;

namespace KestTemplateNamespace {

class BonusLevelRewardMenuUI : public UIMenu {
public:
    // Roots of the RotatingStick and PredefinedMultiplier variants; both required.
    kest::Ref<kest::SceneObject> bonusLevelRewardV1, bonusLevelRewardV2;
    kest::Ref<kest::Text> bonusLevelRewardV1Amount, bonusLevelRewardV2Amount;
    kest::Ref<kest::Text> bonusLevelRewardV2ClaimText;  // required
    // The stick variant's ad button reacts on pointer down (the stick stops under the finger), so it
    // is a pointer listener; the button on the same object only carries the interactable state.
    kest::Ref<PointerEventListener> bonusLevelRewardV1AdButton;
    kest::Ref<kest::Button> bonusLevelRewardV1AdDummyButton;  // found at wiring
    kest::Ref<kest::Button> bonusLevelRewardV2AdButton;
    kest::Ref<kest::Button> bonusLevelRewardV1ContinueButton, bonusLevelRewardV2ContinueButton;
    kest::Ref<kest::Animator> bonusLevelRewardBarStick;  // required; disabling it freezes the stick
    // Angle bounds in degrees, ascending: the stick inside the first pays most (see RotatingStickMultiplier).
    std::vector<float> bonusLevelRewardBarStickAngles;
    // The menu has been answered (reward given or continued) since it was last shown.
    bool bonusLevelRewardGiven = false;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnShown(UIModule& ui) override;

    void ApplyAmount(int32_t value);
    void ApplyMultiplier(int32_t value);
    void ApplyType(UIModule::BonusLevelRewardMenu value);

    // The stick's angle about the axis facing the viewer, in degrees, brought into -180..180.
    static float NormalizeStickAngle(float degrees);
    // The multiplier for a stick at `angleDegrees` over ascending `bounds`: N + 2 - k, where k counts
    // the leading bounds below |angle| (a bound equal to it counts as inside). Never below 2.
    static int RotatingStickMultiplier(std::span<const float> bounds, float angleDegrees);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnV1AdButtonPointerDown();
    void OnV2AdButtonClicked();
    void OnV1Reward();
    void OnV2Reward();
    // Shows a rewarded ad; its reward runs `onReward` on this menu if the menu still exists.
    void ShowRewardedAd(void (BonusLevelRewardMenuUI::*onReward)(), const char* identifier);
    void GiveReward(int64_t product, const kest::Ref<kest::Text>& amountLabel);
    void OnContinueButtonClicked(bool v1);
    kest::Routine EnableContinueButtonsRoutine();

    kest::RoutineHandle continueLockRoutine;  // run on the UI module
};

}  // namespace KestTemplateNamespace
