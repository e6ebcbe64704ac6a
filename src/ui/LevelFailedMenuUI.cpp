#include "ui/LevelFailedMenuUI.h"

#include <algorithm>
#include <utility>

#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "ui/MenuButtons.h"
#include "ui/TopBarButtonUI.h"

namespace KestTemplateNamespace {

using namespace menu;
using LevelFailedMenu = UIModule::LevelFailedMenu;

namespace {

void SetInteractable(kest::Button* button, bool value) {
    if (button) button->interactable = value;
}

}  // namespace

void LevelFailedMenuUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LevelFailedMenuUI>("LevelFailedMenuUI")
        .Base<UIMenu>()
        .Field("levelFailedRestartOnlyModeAnim", &LevelFailedMenuUI::levelFailedRestartOnlyModeAnim)
        .Field("levelFailedAllowSkipModeAnim", &LevelFailedMenuUI::levelFailedAllowSkipModeAnim)
        .Field("levelFailedRestartButton", &LevelFailedMenuUI::levelFailedRestartButton)
        .Field("levelFailedRestartButtonRewarded", &LevelFailedMenuUI::levelFailedRestartButtonRewarded)
        .Field("levelFailedContinueButton", &LevelFailedMenuUI::levelFailedContinueButton)
        .Field("levelFailedCountdown", &LevelFailedMenuUI::levelFailedCountdown)
        .Field("levelFailedCountdownOutline", &LevelFailedMenuUI::levelFailedCountdownOutline);
}

void LevelFailedMenuUI::Wire(UIModule&, const UIElement&) {
    WireButton(levelFailedRestartButton, &LevelFailedMenuUI::OnRestartButtonClicked);
    WireButton(levelFailedRestartButtonRewarded, &LevelFailedMenuUI::OnRewardedRestartButtonClicked);
    WireButton(levelFailedContinueButton, &LevelFailedMenuUI::OnContinueButtonClicked);
}

void LevelFailedMenuUI::ApplyType(LevelFailedMenu value) {
    SetObjectActive(levelFailedRestartOnlyModeAnim, value == LevelFailedMenu::RestartOnly);
    SetObjectActive(levelFailedAllowSkipModeAnim, value == LevelFailedMenu::AllowSkip);
}

void LevelFailedMenuUI::OnShown(UIModule& module) {
    menu::SetInteractable(levelFailedRestartButton, true);
    menu::SetInteractable(levelFailedRestartButtonRewarded, true);
    menu::SetInteractable(levelFailedContinueButton, true);
    if (module.LevelFailedMenuType() == LevelFailedMenu::RestartOnly) {
        if (kest::Animator* a = levelFailedRestartOnlyModeAnim.Get()) a->Play("LevelFailedPanelAppear", 0, 0);
        return;
    }
    if (kest::Button* b = TopBarButtonUI::RestartButton(module)) b->GetSceneObject().SetActive(false);
    if (kest::Button* b = TopBarButtonUI::SkipButton(module)) b->GetSceneObject().SetActive(false);
    // A second show restarts the countdown rather than running two.
    StopCountdown();
    levelFailedAdvancedRoutine = module.StartRoutine(LevelFailedAdvancedAnimationRoutine());
}

void LevelFailedMenuUI::OnHidden(UIModule&) {
    StopCountdown();
}

void LevelFailedMenuUI::StopCountdown() {
    if (!levelFailedAdvancedRoutine) return;
    const kest::RoutineHandle running = std::exchange(levelFailedAdvancedRoutine, kest::RoutineHandle{});
    if (UIModule* module = ui.Get()) module->StopRoutine(running);
}

kest::Routine LevelFailedMenuUI::LevelFailedAdvancedAnimationRoutine() {
    if (kest::Image* i = levelFailedCountdown.Get()) i->SetFillAmount(1);
    if (kest::Image* i = levelFailedCountdownOutline.Get()) i->SetFillAmount(1);
    float appear = 0;
    if (kest::Animator* a = levelFailedAllowSkipModeAnim.Get()) {
        a->Play("LevelFailedPanelAppearAdvancedVariant", 0, 0);
        appear = a->GetCurrentAnimatorStateInfo(0).length;
    }
    co_await kest::WaitRealSeconds{appear};

    float fill = 1;
    const AnalyticsModule* analytics = ModuleRegistry::Analytics.Get();
    const float seconds = analytics ? analytics->GetRemoteFloatValue("fail_v2_timer", 5) : 5.0f;
    const float speed = seconds > 0 ? 1.0f / seconds : 1e9f;
    kest::Runtime& rt = kest::Runtime::Current();
    while (fill > 0) {
        if (AbsentOrInteractable(levelFailedRestartButtonRewarded) &&
            AbsentOrInteractable(levelFailedContinueButton)) {
            fill = std::max(0.0f, fill - speed * rt.time.unscaledDeltaTime);
            if (kest::Image* i = levelFailedCountdown.Get()) i->SetFillAmount(fill);
            if (kest::Image* i = levelFailedCountdownOutline.Get())
                i->SetFillAmount(std::min(1.0f, fill + 0.015f));
        }
        // The frame that empties the ring still shows it empty; the press comes one frame later.
        co_await kest::NextFrame{};
    }
    levelFailedAdvancedRoutine = {};
    if (kest::Button* b = levelFailedContinueButton.Get()) b->onClick.Invoke();
}

void LevelFailedMenuUI::OnRestartButtonClicked() {
    UIModule* module = ui.Get();
    if (!module || !module->IsVisible(UIElementType::LevelFailedMenu) ||
        !Interactable(levelFailedRestartButton))
        return;
    if (!module->RestartLevelButtonClicked || !module->RestartLevelButtonClicked()) return;
    menu::SetInteractable(levelFailedRestartButton, false);
    SetInteractable(TopBarButtonUI::RestartButton(*module), false);
    SetInteractable(TopBarButtonUI::SkipButton(*module), false);
    PlayClick(ButtonState::Neutral);
}

void LevelFailedMenuUI::OnContinueButtonClicked() {
    UIModule* module = ui.Get();
    kest::Button* button = levelFailedContinueButton.Get();
    if (!module || !module->IsVisible(UIElementType::LevelFailedMenu) ||
        !Interactable(levelFailedContinueButton))
        return;
    // The button fades in with the panel: a tap before its label is readable does not count.
    const kest::Text* label = button->GetSceneObject().GetComponent<kest::Text>();
    if (label && !(label->color.a > 0.1f)) return;
    if (!module->NextLevelButtonClicked || !module->NextLevelButtonClicked()) return;
    menu::SetInteractable(levelFailedContinueButton, false);
    menu::SetInteractable(levelFailedRestartButtonRewarded, false);
    SetInteractable(TopBarButtonUI::RestartButton(*module), false);
    SetInteractable(TopBarButtonUI::SkipButton(*module), false);
    StopCountdown();
    const AnalyticsModule* analytics = ModuleRegistry::Analytics.Get();
    if (analytics && analytics->GetRemoteBoolValue("fail_v2_skip_interstitial", false))
        if (AdsModule* ads = ModuleRegistry::Ads.Get()) ads->SkipNextInterstitialAd();
    PlayClick(ButtonState::Neutral);
}

void LevelFailedMenuUI::OnRewardedRestartButtonClicked() {
    UIModule* module = ui.Get();
    kest::Button* button = levelFailedRestartButtonRewarded.Get();
    AdsModule* ads = ModuleRegistry::Ads.Get();
    if (!module || !module->IsVisible(UIElementType::LevelFailedMenu) ||
        !Interactable(levelFailedRestartButtonRewarded))
        return;
    if (!ads || !ads->IsRewardedAdAvailable()) return;
    const kest::Image* image = button->GetSceneObject().GetComponent<kest::Image>();
    if (image && !(image->color.a > 0.1f)) return;
    StopCountdown();
    kest::Ref<LevelFailedMenuUI> self(this);
    ads->ShowRewardedAd(
        [self](const AdsModule::RewardedAdReward&) {
            LevelFailedMenuUI* failed = self.Get();
            UIModule* module = failed ? failed->ui.Get() : nullptr;
            if (!module) return;
            menu::SetInteractable(failed->levelFailedContinueButton, false);
            SetInteractable(TopBarButtonUI::RestartButton(*module), false);
            SetInteractable(TopBarButtonUI::SkipButton(*module), false);
            if (module->RestartLevelButtonClicked) module->RestartLevelButtonClicked();
            if (AdsModule* a = ModuleRegistry::Ads.Get()) a->SkipNextInterstitialAd();
        },
        "level_fail_v2_retry");
    PlayClick(ButtonState::Neutral);
}

}  // namespace KestTemplateNamespace
