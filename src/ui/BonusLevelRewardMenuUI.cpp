#include "ui/BonusLevelRewardMenuUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "base/PointerEventListener.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UILayout.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "shop/ShopModule.h"
#include "ui/IntegerTextLabel.h"
#include "ui/MenuButtons.h"

namespace KestTemplateNamespace {

using namespace menu;
using BonusLevelRewardMenu = UIModule::BonusLevelRewardMenu;

namespace {

constexpr float kToggle = UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;
// Continue buttons wait this long after the bonus menu shows, so a tap meant for the level cannot
// dismiss the offer before it is read.
constexpr float kContinueLockSeconds = 1.5f;
// A reward's coins start flying before the level-completed menu replaces the bonus menu.
constexpr float kRewardMenuSwapDelay = 1.5f;

void PlayPositiveClick() {
    PlayClick(ButtonState::Positive);
}

void SetNumber(const kest::Ref<kest::Text>& label, int32_t value) {
    if (kest::Text* t = label.Get()) IntegerTextLabel::SetText(*t, value);
}

// The centre of a UI object in screen pixels, laid out afresh; the screen centre without one.
kest::Vec2 ScreenCentreOf(const kest::Ref<kest::Text>& label) {
    if (kest::Text* t = label.Get()) {
        kest::RectTransform& rect = t->GetRectTransform();
        kest::UILayout::Refresh(rect);
        const kest::Rect r = rect.ScreenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    const kest::Runtime& rt = kest::Runtime::Current();
    return {rt.screen.width * 0.5f, rt.screen.height * 0.5f};
}

bool RewardedAdAvailable() {
    AdsModule* ads = ModuleRegistry::Ads.Get();
    return ads && ads->IsRewardedAdAvailable();
}

}  // namespace

void BonusLevelRewardMenuUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<BonusLevelRewardMenuUI>("BonusLevelRewardMenuUI")
        .Base<UIMenu>()
        .Field("bonusLevelRewardV1", &BonusLevelRewardMenuUI::bonusLevelRewardV1)
        .Field("bonusLevelRewardV2", &BonusLevelRewardMenuUI::bonusLevelRewardV2)
        .Field("bonusLevelRewardV1Amount", &BonusLevelRewardMenuUI::bonusLevelRewardV1Amount)
        .Field("bonusLevelRewardV2Amount", &BonusLevelRewardMenuUI::bonusLevelRewardV2Amount)
        .Field("bonusLevelRewardV2ClaimText", &BonusLevelRewardMenuUI::bonusLevelRewardV2ClaimText)
        .Field("bonusLevelRewardV1AdButton", &BonusLevelRewardMenuUI::bonusLevelRewardV1AdButton)
        .Field("bonusLevelRewardV2AdButton", &BonusLevelRewardMenuUI::bonusLevelRewardV2AdButton)
        .Field("bonusLevelRewardV1ContinueButton", &BonusLevelRewardMenuUI::bonusLevelRewardV1ContinueButton)
        .Field("bonusLevelRewardV2ContinueButton", &BonusLevelRewardMenuUI::bonusLevelRewardV2ContinueButton)
        .Field("bonusLevelRewardBarStick", &BonusLevelRewardMenuUI::bonusLevelRewardBarStick)
        .Field("bonusLevelRewardBarStickAngles", &BonusLevelRewardMenuUI::bonusLevelRewardBarStickAngles);
}

// ---- settings ------------------------------------------------------------------------------------

void BonusLevelRewardMenuUI::ApplyAmount(int32_t value) {
    SetNumber(bonusLevelRewardV1Amount, value);
    SetNumber(bonusLevelRewardV2Amount, value);
}

void BonusLevelRewardMenuUI::ApplyMultiplier(int32_t value) {
    kest::Text* caption = bonusLevelRewardV2ClaimText.Get();
    if (!caption) {
        kest::Log::Error(
            "BonusLevelRewardMenuUI: bonusLevelRewardV2ClaimText is not set; the fixed multiplier's caption "
            "is not written");
        return;
    }
    caption->SetText("x" + std::to_string(value) + " CLAIM");
}

void BonusLevelRewardMenuUI::ApplyType(BonusLevelRewardMenu value) {
    SetObjectActive(bonusLevelRewardV1, value == BonusLevelRewardMenu::RotatingStick);
    SetObjectActive(bonusLevelRewardV2, value == BonusLevelRewardMenu::PredefinedMultiplier);
}

float BonusLevelRewardMenuUI::NormalizeStickAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    degrees = std::fmod(degrees, 360.0f);  // the loops below then run at most once
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

int BonusLevelRewardMenuUI::RotatingStickMultiplier(std::span<const float> bounds, float angleDegrees) {
    const float a = std::fabs(NormalizeStickAngle(angleDegrees));
    int below = 0;
    for (float bound : bounds) {
        if (!(bound < a)) break;  // the first bound at or above the angle holds the stick
        ++below;
    }
    return static_cast<int>(bounds.size()) + 2 - below;
}

// ---- the menu ------------------------------------------------------------------------------------

void BonusLevelRewardMenuUI::Wire(UIModule& module, const UIElement&) {
    if (PointerEventListener* adButton = bonusLevelRewardV1AdButton.Get()) {
        bonusLevelRewardV1AdDummyButton =
            kest::Ref<kest::Button>(adButton->GetSceneObject().GetComponent<kest::Button>());
        adButton->PointerDown.AddListener(
            [this](const kest::PointerEventData&) { OnV1AdButtonPointerDown(); });
    }
    WireButton(bonusLevelRewardV2AdButton, &BonusLevelRewardMenuUI::OnV2AdButtonClicked);
    WireButton(bonusLevelRewardV1ContinueButton, [this] { OnContinueButtonClicked(true); });
    WireButton(bonusLevelRewardV2ContinueButton, [this] { OnContinueButtonClicked(false); });
    // The authored values show from the start.
    ApplyType(module.BonusLevelRewardMenuType());
    if (bonusLevelRewardV2ClaimText) ApplyMultiplier(module.BonusLevelRewardV2Multiplier());
}

void BonusLevelRewardMenuUI::OnShown(UIModule& module) {
    if (!bonusLevelRewardV1 || !bonusLevelRewardV2 || !bonusLevelRewardBarStick)
        kest::Log::Error(
            "BonusLevelRewardMenuUI: the bonus reward menu is shown without bonusLevelRewardV1, "
            "bonusLevelRewardV2 or bonusLevelRewardBarStick; its variant cannot work");
    SetInteractable(bonusLevelRewardV1AdDummyButton, true);
    SetInteractable(bonusLevelRewardV2AdButton, true);
    ApplyAmount(module.BonusLevelRewardAmount());
    if (kest::Animator* stick = bonusLevelRewardBarStick.Get()) {
        stick->SetEnabled(true);
        const AnalyticsModule* analytics = ModuleRegistry::Analytics.Get();
        stick->speed = analytics ? analytics->GetRemoteFloatValue("bonus_stick_speed", 1) : 1.0f;
    }
    bonusLevelRewardGiven = false;
    // A second show starts the lock afresh rather than letting the first one's end free the buttons early.
    if (continueLockRoutine) module.StopRoutine(std::exchange(continueLockRoutine, kest::RoutineHandle{}));
    continueLockRoutine = module.StartRoutine(EnableContinueButtonsRoutine());
}

kest::Routine BonusLevelRewardMenuUI::EnableContinueButtonsRoutine() {
    SetInteractable(bonusLevelRewardV1ContinueButton, false);
    SetInteractable(bonusLevelRewardV2ContinueButton, false);
    co_await kest::WaitRealSeconds{kContinueLockSeconds};
    continueLockRoutine = {};
    if (bonusLevelRewardGiven) co_return;
    SetInteractable(bonusLevelRewardV1ContinueButton, true);
    SetInteractable(bonusLevelRewardV2ContinueButton, true);
}

void BonusLevelRewardMenuUI::OnV1AdButtonPointerDown() {
    kest::Button* dummy = bonusLevelRewardV1AdDummyButton.Get();
    if (!dummy || !dummy->IsInteractable()) return;
    PlayPositiveClick();
    if (bonusLevelRewardGiven || !RewardedAdAvailable()) return;
    dummy->interactable = false;
    // The stick stops where the finger caught it; the reward reads it there.
    if (kest::Animator* stick = bonusLevelRewardBarStick.Get()) stick->SetEnabled(false);
    ShowRewardedAd(&BonusLevelRewardMenuUI::OnV1Reward, "rewarded_bonus1");
}

void BonusLevelRewardMenuUI::OnV2AdButtonClicked() {
    PlayPositiveClick();
    if (bonusLevelRewardGiven || !RewardedAdAvailable()) return;
    ShowRewardedAd(&BonusLevelRewardMenuUI::OnV2Reward, "rewarded_bonus2");
}

void BonusLevelRewardMenuUI::ShowRewardedAd(void (BonusLevelRewardMenuUI::*onReward)(),
                                            const char* identifier) {
    kest::Ref<BonusLevelRewardMenuUI> self(this);
    ModuleRegistry::Ads->ShowRewardedAd(
        [self, onReward](const AdsModule::RewardedAdReward&) {
            if (BonusLevelRewardMenuUI* menu = self.Get()) (menu->*onReward)();
        },
        identifier);
}

void BonusLevelRewardMenuUI::OnV1Reward() {
    if (bonusLevelRewardGiven || !ui) return;
    SetInteractable(bonusLevelRewardV1ContinueButton, false);
    const kest::Animator* stick = bonusLevelRewardBarStick.Get();
    const float angle = stick ? stick->GetTransform().LocalEulerAngles().z : 0.0f;
    const int multiplier = RotatingStickMultiplier(bonusLevelRewardBarStickAngles, angle);
    GiveReward(static_cast<int64_t>(multiplier) * ui->BonusLevelRewardAmount(), bonusLevelRewardV1Amount);
}

void BonusLevelRewardMenuUI::OnV2Reward() {
    if (bonusLevelRewardGiven || !ui) return;
    SetInteractable(bonusLevelRewardV2ContinueButton, false);
    GiveReward(static_cast<int64_t>(ui->BonusLevelRewardAmount()) * ui->BonusLevelRewardV2Multiplier(),
               bonusLevelRewardV2Amount);
}

void BonusLevelRewardMenuUI::GiveReward(int64_t product, const kest::Ref<kest::Text>& amountLabel) {
    UIModule& module = *ui;
    // The label and the coin flight carry 32-bit counts; a product beyond them is capped, not wrapped.
    const int32_t reward =
        static_cast<int32_t>(std::clamp<int64_t>(product, 0, std::numeric_limits<int32_t>::max()));
    SetNumber(amountLabel, reward);
    if (ShopModule* shop = ModuleRegistry::Shop.Get())
        shop->IncrementCoins(reward, true);
    else
        kest::Log::Error("BonusLevelRewardMenuUI: a bonus reward of " + std::to_string(reward) +
                         " coins is lost: there is no shop module");
    if (AdsModule* ads = ModuleRegistry::Ads.Get()) ads->SkipNextInterstitialAd();
    module.SpawnCollectedCoins(ScreenCentreOf(amountLabel), 30, reward, 1, 75);
    module.PlayCelebrationParticles();
    module.Hide(UIElementType::BonusLevelRewardMenu, kToggle, kRewardMenuSwapDelay);
    module.Show(UIElementType::LevelCompletedMenu, kToggle, kRewardMenuSwapDelay, 0);
    bonusLevelRewardGiven = true;
}

void BonusLevelRewardMenuUI::OnContinueButtonClicked(bool v1) {
    PlayPositiveClick();
    if (bonusLevelRewardGiven || !ui) return;
    if (v1) {
        SetInteractable(bonusLevelRewardV1ContinueButton, false);
        SetInteractable(bonusLevelRewardV1AdDummyButton, false);
        if (kest::Animator* stick = bonusLevelRewardBarStick.Get()) stick->SetEnabled(false);
    } else {
        SetInteractable(bonusLevelRewardV2ContinueButton, false);
        SetInteractable(bonusLevelRewardV2AdButton, false);
    }
    ui->Hide(UIElementType::BonusLevelRewardMenu, kToggle, 0);
    ui->Show(UIElementType::LevelCompletedMenu, kToggle, 0, 0);
    bonusLevelRewardGiven = true;
    const AnalyticsModule* analytics = ModuleRegistry::Analytics.Get();
    if (analytics && analytics->GetRemoteBoolValue("bonus_continue_skip_interstitial", false))
        if (AdsModule* ads = ModuleRegistry::Ads.Get()) ads->SkipNextInterstitialAd();
}

}  // namespace KestTemplateNamespace
