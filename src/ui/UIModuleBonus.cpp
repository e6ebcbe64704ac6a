// UIModule: the bonus reward menu (a level's coin reward multiplied by a rewarded ad, read off a
// swinging stick or fixed) and the next-unlock panel (one step towards the shop's next free item).
//
// The bonus menu is answered once per show (bonusLevelRewardGiven): by a reward, which hides it and
// shows the level-completed menu 1.5 s later while the coins fly, or by a continue button, at once.
// The next-unlock sequence runs as a routine on this module; while it runs the level-completed next
// button is locked, and hiding the panel ends it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/UILayout.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "shop/CustomizationItem.h"
#include "shop/ShopModule.h"
#include "ui/IntegerTextLabel.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {

constexpr float kToggle = UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;
// Continue buttons wait this long after the bonus menu shows, so a tap meant for the level cannot
// dismiss the offer before it is read.
constexpr float kContinueLockSeconds = 1.5f;
// A reward's coins start flying before the level-completed menu replaces the bonus menu.
constexpr float kRewardMenuSwapDelay = 1.5f;
// Progress units per second of game time: one free-unlock step takes about 1.653 s.
constexpr float kNextUnlockRate = 0.60496068f;
constexpr const char* kItemUnlockedState = "ItemUnlockedText";

void PlayPositiveClick() {
    if (AudioModule* audio = KestTemplate::Audio.Get()) audio->PlayButtonClickAudio(AudioModule::ButtonState::Positive);
}

void SetInteractable(const kest::Ref<kest::Button>& button, bool value) {
    if (kest::Button* b = button.Get()) b->interactable = value;
}

template <typename C>
void SetObjectActive(const kest::Ref<C>& component, bool value) {
    if (C* c = component.Get()) c->GetSceneObject().SetActive(value);
}

void SetObjectActive(const kest::Ref<kest::SceneObject>& object, bool value) {
    if (kest::SceneObject* o = object.Get()) o->SetActive(value);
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
    AdsModule* ads = KestTemplate::Ads.Get();
    return ads && ads->IsRewardedAdAvailable();
}

}  // namespace

// ---- properties ----------------------------------------------------------------------------------

void UIModule::SetBonusLevelRewardAmount(int32_t value) {
    m_bonusLevelRewardAmount = value;
    SetNumber(bonusLevelRewardV1Amount, value);
    SetNumber(bonusLevelRewardV2Amount, value);
}

void UIModule::SetBonusLevelRewardV2Multiplier(int32_t value) {
    m_bonusLevelRewardV2Multiplier = value;
    kest::Text* caption = bonusLevelRewardV2ClaimText.Get();
    if (!caption) {
        kest::Log::Error("UIModule: bonusLevelRewardV2ClaimText is not set; the fixed multiplier's caption is not written");
        return;
    }
    caption->SetText("x" + std::to_string(value) + " CLAIM");
}

void UIModule::SetBonusLevelRewardMenuType(BonusLevelRewardMenu value) {
    m_bonusLevelRewardMenuType = value;
    // A UI without the bonus menu (a game that never shows it) has neither root; nothing to switch.
    SetObjectActive(bonusLevelRewardV1, value == BonusLevelRewardMenu::RotatingStick);
    SetObjectActive(bonusLevelRewardV2, value == BonusLevelRewardMenu::PredefinedMultiplier);
}

float UIModule::NormalizeStickAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    degrees = std::fmod(degrees, 360.0f);  // the loops below then run at most once
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

int UIModule::RotatingStickMultiplier(std::span<const float> bounds, float angleDegrees) {
    const float a = std::fabs(NormalizeStickAngle(angleDegrees));
    int below = 0;
    for (float bound : bounds) {
        if (!(bound < a)) break;  // the first bound at or above the angle holds the stick
        ++below;
    }
    return static_cast<int>(bounds.size()) + 2 - below;
}

// ---- bonus reward menu ---------------------------------------------------------------------------

void UIModule::WireBonusPanels() {
    if (PointerEventListener* adButton = bonusLevelRewardV1AdButton.Get()) {
        bonusLevelRewardV1AdDummyButton =
            kest::Ref<kest::Button>(adButton->GetSceneObject().GetComponent<kest::Button>());
        adButton->PointerDown.AddListener([this](const kest::PointerEventData&) { OnBonusV1AdButtonPointerDown(); });
    }
    if (kest::Button* b = bonusLevelRewardV2AdButton.Get())
        b->onClick.AddListener([this] { OnBonusV2AdButtonClicked(); });
    if (kest::Button* b = bonusLevelRewardV1ContinueButton.Get())
        b->onClick.AddListener([this] { OnBonusContinueButtonClicked(true); });
    if (kest::Button* b = bonusLevelRewardV2ContinueButton.Get())
        b->onClick.AddListener([this] { OnBonusContinueButtonClicked(false); });
    if (kest::Button* b = nextUnlockEquipButton.Get()) b->onClick.AddListener([this] { OnNextUnlockEquipButtonClicked(); });
    // The authored values show from the start.
    SetBonusLevelRewardMenuType(m_bonusLevelRewardMenuType);
    if (bonusLevelRewardV2ClaimText) SetBonusLevelRewardV2Multiplier(m_bonusLevelRewardV2Multiplier);
}

void UIModule::OnBonusLevelRewardMenuShown() {
    if (!bonusLevelRewardV1 || !bonusLevelRewardV2 || !bonusLevelRewardBarStick)
        kest::Log::Error("UIModule: the bonus reward menu is shown without bonusLevelRewardV1, bonusLevelRewardV2 "
                         "or bonusLevelRewardBarStick; its variant cannot work");
    SetInteractable(bonusLevelRewardV1AdDummyButton, true);
    SetInteractable(bonusLevelRewardV2AdButton, true);
    SetBonusLevelRewardAmount(m_bonusLevelRewardAmount);
    if (kest::Animator* stick = bonusLevelRewardBarStick.Get()) {
        stick->SetEnabled(true);
        const AnalyticsModule* analytics = KestTemplate::Analytics.Get();
        stick->speed = analytics ? analytics->GetRemoteFloatValue("bonus_stick_speed", 1) : 1.0f;
    }
    bonusLevelRewardGiven = false;
    // A second show starts the lock afresh rather than letting the first one's end free the buttons early.
    if (bonusContinueLockRoutine) StopRoutine(std::exchange(bonusContinueLockRoutine, kest::RoutineHandle{}));
    bonusContinueLockRoutine = StartRoutine(EnableBonusLevelRewardContinueButtonsRoutine());
}

kest::Routine UIModule::EnableBonusLevelRewardContinueButtonsRoutine() {
    SetInteractable(bonusLevelRewardV1ContinueButton, false);
    SetInteractable(bonusLevelRewardV2ContinueButton, false);
    co_await kest::WaitRealSeconds{kContinueLockSeconds};
    bonusContinueLockRoutine = {};
    if (bonusLevelRewardGiven) co_return;
    SetInteractable(bonusLevelRewardV1ContinueButton, true);
    SetInteractable(bonusLevelRewardV2ContinueButton, true);
}

void UIModule::OnBonusV1AdButtonPointerDown() {
    kest::Button* dummy = bonusLevelRewardV1AdDummyButton.Get();
    if (!dummy || !dummy->IsInteractable()) return;
    PlayPositiveClick();
    if (bonusLevelRewardGiven || !RewardedAdAvailable()) return;
    dummy->interactable = false;
    // The stick stops where the finger caught it; the reward reads it there.
    if (kest::Animator* stick = bonusLevelRewardBarStick.Get()) stick->SetEnabled(false);
    ShowBonusRewardedAd(&UIModule::OnBonusV1Reward, "rewarded_bonus1");
}

void UIModule::OnBonusV2AdButtonClicked() {
    PlayPositiveClick();
    if (bonusLevelRewardGiven || !RewardedAdAvailable()) return;
    ShowBonusRewardedAd(&UIModule::OnBonusV2Reward, "rewarded_bonus2");
}

void UIModule::ShowBonusRewardedAd(void (UIModule::*onReward)(), const char* identifier) {
    kest::Ref<UIModule> self(this);
    KestTemplate::Ads->ShowRewardedAd(
        [self, onReward](const AdsModule::RewardedAdReward&) {
            if (UIModule* ui = self.Get()) (ui->*onReward)();
        },
        identifier);
}

void UIModule::OnBonusV1Reward() {
    if (bonusLevelRewardGiven) return;
    SetInteractable(bonusLevelRewardV1ContinueButton, false);
    const kest::Animator* stick = bonusLevelRewardBarStick.Get();
    const float angle = stick ? stick->GetTransform().LocalEulerAngles().z : 0.0f;
    const int multiplier = RotatingStickMultiplier(bonusLevelRewardBarStickAngles, angle);
    GiveBonusReward(static_cast<int64_t>(multiplier) * m_bonusLevelRewardAmount, bonusLevelRewardV1Amount);
}

void UIModule::OnBonusV2Reward() {
    if (bonusLevelRewardGiven) return;
    SetInteractable(bonusLevelRewardV2ContinueButton, false);
    GiveBonusReward(static_cast<int64_t>(m_bonusLevelRewardAmount) * m_bonusLevelRewardV2Multiplier,
                    bonusLevelRewardV2Amount);
}

void UIModule::GiveBonusReward(int64_t product, const kest::Ref<kest::Text>& amountLabel) {
    // The label and the coin flight carry 32-bit counts; a product beyond them is capped, not wrapped.
    const int32_t reward = static_cast<int32_t>(std::clamp<int64_t>(product, 0, std::numeric_limits<int32_t>::max()));
    SetNumber(amountLabel, reward);
    if (ShopModule* shop = KestTemplate::Shop.Get())
        shop->IncrementCoins(reward, true);
    else
        kest::Log::Error("UIModule: a bonus reward of " + std::to_string(reward) + " coins is lost: there is no shop module");
    if (AdsModule* ads = KestTemplate::Ads.Get()) ads->SkipNextInterstitialAd();
    SpawnCollectedCoins(ScreenCentreOf(amountLabel), 30, reward, 1, 75);
    PlayCelebrationParticles();
    Hide(UIElementType::BonusLevelRewardMenu, kToggle, kRewardMenuSwapDelay);
    Show(UIElementType::LevelCompletedMenu, kToggle, kRewardMenuSwapDelay, 0);
    bonusLevelRewardGiven = true;
}

void UIModule::OnBonusContinueButtonClicked(bool v1) {
    PlayPositiveClick();
    if (bonusLevelRewardGiven) return;
    if (v1) {
        SetInteractable(bonusLevelRewardV1ContinueButton, false);
        SetInteractable(bonusLevelRewardV1AdDummyButton, false);
        if (kest::Animator* stick = bonusLevelRewardBarStick.Get()) stick->SetEnabled(false);
    } else {
        SetInteractable(bonusLevelRewardV2ContinueButton, false);
        SetInteractable(bonusLevelRewardV2AdButton, false);
    }
    Hide(UIElementType::BonusLevelRewardMenu, kToggle, 0);
    Show(UIElementType::LevelCompletedMenu, kToggle, 0, 0);
    bonusLevelRewardGiven = true;
    const AnalyticsModule* analytics = KestTemplate::Analytics.Get();
    if (analytics && analytics->GetRemoteBoolValue("bonus_continue_skip_interstitial", false))
        if (AdsModule* ads = KestTemplate::Ads.Get()) ads->SkipNextInterstitialAd();
}

// ---- next-unlock panel ---------------------------------------------------------------------------

bool UIModule::IsNextUnlockAnimationRunning() const {
    return nextUnlockRoutine && kest::Runtime::Current().Routines().IsRunning(nextUnlockRoutine);
}

void UIModule::PlayNextUnlockAnimation(int unlockProgressCurrent, int unlockProgressTotal) {
    if (IsNextUnlockAnimationRunning()) return;
    StartRoutine(PlayNextUnlockAnimationRoutine(unlockProgressCurrent, unlockProgressTotal));
}

kest::Routine UIModule::PlayNextUnlockAnimationRoutine(int unlockProgressCurrent, int unlockProgressTotal) {
    if (IsNextUnlockAnimationRunning()) {
        co_await kest::WaitRoutine{nextUnlockRoutine};
        co_return;
    }
    ShopModule* shop = KestTemplate::Shop.Get();
    // The shop fills both numbers when the total is 0 or below, advances (and saves) the progress and
    // unlocks the item at the interval's end; the panel shows the numbers as the shop left them.
    CustomizationItem* item =
        shop ? shop->GetNextFreeCustomizationItem(true, unlockProgressCurrent, unlockProgressTotal) : nullptr;
    nextUnlock = kest::Ref<CustomizationItem>(item);
    if (!item) {
        Hide(UIElementType::NextUnlockPanel, kToggle, 0);
        co_return;
    }
    Show(UIElementType::NextUnlockPanel, kToggle, 0, 0);
    const kest::RoutineHandle show = StartRoutine(ShowNextUnlockRoutine(unlockProgressCurrent, unlockProgressTotal));
    // A sequence that had nothing to wait for has already ended inside StartRoutine.
    if (!kest::Runtime::Current().Routines().IsRunning(show)) co_return;
    nextUnlockRoutine = show;
    co_await kest::WaitRoutine{show};
}

void UIModule::WriteNextUnlockProgress(float fill) {
    kest::Image* bar = nextUnlockProgress.Get();
    if (bar) {
        bar->SetFillAmount(fill);
        fill = bar->FillAmount();  // read back clamped, so the text never passes 100%
    } else {
        fill = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    }
    if (kest::Text* text = nextUnlockProgressText.Get())
        IntegerTextLabel::SetText(*text, static_cast<int32_t>(fill * 100), "", "%");
}

kest::Routine UIModule::ShowNextUnlockRoutine(int unlockProgressCurrent, int unlockProgressTotal) {
    SetInteractable(levelCompletedNextLevelButton, false);
    SetObjectActive(nextUnlockProgressText, true);
    SetObjectActive(nextUnlockUnlockedAnim, false);
    SetObjectActive(nextUnlockEquipButton, false);
    SetObjectActive(nextUnlockLockIcon, true);

    const float total = static_cast<float>(unlockProgressTotal);
    float progress = static_cast<float>(unlockProgressCurrent);
    const int nextStep = unlockProgressCurrent + 1 < unlockProgressTotal ? unlockProgressCurrent + 1 : unlockProgressTotal;
    const float next = static_cast<float>(nextStep);
    // A total of 0 or below has no steps: the item counts as unlocked.
    auto fillOf = [total](float value) { return total > 0 ? value / total : 1.0f; };

    if (kest::Image* icon = nextUnlockIcon.Get())
        if (const CustomizationItem* item = nextUnlock.Get()) icon->sprite = item->Icon();
    WriteNextUnlockProgress(fillOf(progress));

    if (progress >= total) {
        SetObjectActive(nextUnlockProgressText, false);
    } else {
        co_await kest::WaitRealSeconds{1};
        const kest::Runtime& rt = kest::Runtime::Current();
        while (progress < next) {
            WriteNextUnlockProgress(fillOf(progress));
            co_await kest::NextFrame{};
            progress += kNextUnlockRate * static_cast<float>(rt.time.deltaTime);
        }
    }

    WriteNextUnlockProgress(fillOf(next));
    if (next >= total) {
        WriteNextUnlockProgress(1);
        SetObjectActive(nextUnlockProgressText, false);
        if (kest::Animator* anim = nextUnlockUnlockedAnim.Get()) {
            anim->GetSceneObject().SetActive(true);
            anim->Play(kItemUnlockedState, 0, 0);
        }
        PlayCelebrationParticles();
        if (AudioModule* audio = KestTemplate::Audio.Get()) audio->PlaySound(AudioModule::Sound::Unlock);
        SetObjectActive(nextUnlockLockIcon, false);
        SetInteractable(nextUnlockEquipButton, true);
        SetObjectActive(nextUnlockEquipButton, true);
    }
    SetInteractable(levelCompletedNextLevelButton, true);
    nextUnlockRoutine = {};
}

void UIModule::StopNextUnlockAnimation() {
    if (!IsNextUnlockAnimationRunning()) return;
    StopRoutine(std::exchange(nextUnlockRoutine, kest::RoutineHandle{}));
    // The stopped sequence would have freed the next button at its end.
    SetInteractable(levelCompletedNextLevelButton, true);
}

void UIModule::OnNextUnlockEquipButtonClicked() {
    SetInteractable(nextUnlockEquipButton, false);
    ShopModule* shop = KestTemplate::Shop.Get();
    if (!shop || !nextUnlock) {
        kest::Log::Error("UIModule: the next-unlock equip button has no item or no shop module to equip it with");
    } else {
        shop->EquipCustomizationItem(nextUnlock, shop->AutoSaveFreeUnlockProgress());
    }
    PlayPositiveClick();
}

}  // namespace KestTemplateNamespace
