#include "ui/NextUnlockPanelUI.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "shop/CustomizationItem.h"
#include "shop/ShopModule.h"
#include "ui/IntegerTextLabel.h"
#include "ui/LevelCompletedMenuUI.h"
#include "ui/MenuButtons.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

using namespace menu;

namespace {

constexpr float kToggle = UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;
// Progress units per second of game time: one free-unlock step takes about 1.653 s.
constexpr float kNextUnlockRate = 0.60496068f;
constexpr const char* kItemUnlockedState = "ItemUnlockedText";

}  // namespace

void NextUnlockPanelUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<NextUnlockPanelUI>("NextUnlockPanelUI")
        .Base<UIMenu>()
        .Field("nextUnlockIcon", &NextUnlockPanelUI::nextUnlockIcon)
        .Field("nextUnlockProgress", &NextUnlockPanelUI::nextUnlockProgress)
        .Field("nextUnlockProgressText", &NextUnlockPanelUI::nextUnlockProgressText)
        .Field("nextUnlockUnlockedAnim", &NextUnlockPanelUI::nextUnlockUnlockedAnim)
        .Field("nextUnlockLockIcon", &NextUnlockPanelUI::nextUnlockLockIcon)
        .Field("nextUnlockEquipButton", &NextUnlockPanelUI::nextUnlockEquipButton);
}

void NextUnlockPanelUI::Wire(UIModule&, const UIElement&) {
    WireButton(nextUnlockEquipButton, &NextUnlockPanelUI::OnEquipButtonClicked);
}

// The level-completed menu's next button waits for the sequence.
void NextUnlockPanelUI::LockNextLevelButton(bool locked) {
    const UIModule* module = ui.Get();
    const LevelCompletedMenuUI* completed =
        module ? module->MenuOf<LevelCompletedMenuUI>(UIElementType::LevelCompletedMenu) : nullptr;
    if (completed) SetInteractable(completed->levelCompletedNextLevelButton, !locked);
}

bool NextUnlockPanelUI::IsRunning() const {
    return nextUnlockRoutine && kest::Runtime::Current().Routines().IsRunning(nextUnlockRoutine);
}

kest::Routine NextUnlockPanelUI::PlayNextUnlockAnimationRoutine(int unlockProgressCurrent,
                                                                int unlockProgressTotal) {
    if (IsRunning()) {
        co_await kest::WaitRoutine{nextUnlockRoutine};
        co_return;
    }
    UIModule* module = ui.Get();
    if (!module) co_return;
    ShopModule* shop = ModuleRegistry::Shop.Get();
    // The shop fills both numbers when the total is 0 or below, advances (and saves) the progress and
    // unlocks the item at the interval's end; the panel shows the numbers as the shop left them.
    CustomizationItem* item =
        shop ? shop->GetNextFreeCustomizationItem(true, unlockProgressCurrent, unlockProgressTotal) : nullptr;
    nextUnlock = kest::Ref<CustomizationItem>(item);
    if (!item) {
        module->Hide(UIElementType::NextUnlockPanel, kToggle, 0);
        co_return;
    }
    module->Show(UIElementType::NextUnlockPanel, kToggle, 0, 0);
    const kest::RoutineHandle show =
        module->StartRoutine(ShowNextUnlockRoutine(unlockProgressCurrent, unlockProgressTotal));
    // A sequence that had nothing to wait for has already ended inside StartRoutine.
    if (!kest::Runtime::Current().Routines().IsRunning(show)) co_return;
    nextUnlockRoutine = show;
    co_await kest::WaitRoutine{show};
}

void NextUnlockPanelUI::WriteProgress(float fill) {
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

kest::Routine NextUnlockPanelUI::ShowNextUnlockRoutine(int unlockProgressCurrent, int unlockProgressTotal) {
    LockNextLevelButton(true);
    SetObjectActive(nextUnlockProgressText, true);
    SetObjectActive(nextUnlockUnlockedAnim, false);
    SetObjectActive(nextUnlockEquipButton, false);
    SetObjectActive(nextUnlockLockIcon, true);

    const float total = static_cast<float>(unlockProgressTotal);
    float progress = static_cast<float>(unlockProgressCurrent);
    const int nextStep =
        unlockProgressCurrent + 1 < unlockProgressTotal ? unlockProgressCurrent + 1 : unlockProgressTotal;
    const float next = static_cast<float>(nextStep);
    // A total of 0 or below has no steps: the item counts as unlocked.
    auto fillOf = [total](float value) { return total > 0 ? value / total : 1.0f; };

    if (kest::Image* icon = nextUnlockIcon.Get())
        if (const CustomizationItem* item = nextUnlock.Get()) icon->sprite = item->Icon();
    WriteProgress(fillOf(progress));

    if (progress >= total) {
        SetObjectActive(nextUnlockProgressText, false);
    } else {
        co_await kest::WaitRealSeconds{1};
        const kest::Runtime& rt = kest::Runtime::Current();
        while (progress < next) {
            WriteProgress(fillOf(progress));
            co_await kest::NextFrame{};
            progress += kNextUnlockRate * static_cast<float>(rt.time.deltaTime);
        }
    }

    WriteProgress(fillOf(next));
    if (next >= total) {
        WriteProgress(1);
        SetObjectActive(nextUnlockProgressText, false);
        if (kest::Animator* anim = nextUnlockUnlockedAnim.Get()) {
            anim->GetSceneObject().SetActive(true);
            anim->Play(kItemUnlockedState, 0, 0);
        }
        if (UIModule* module = ui.Get()) module->PlayCelebrationParticles();
        if (AudioModule* audio = ModuleRegistry::Audio.Get()) audio->PlaySound(AudioModule::Sound::Unlock);
        SetObjectActive(nextUnlockLockIcon, false);
        SetInteractable(nextUnlockEquipButton, true);
        SetObjectActive(nextUnlockEquipButton, true);
    }
    LockNextLevelButton(false);
    nextUnlockRoutine = {};
}

void NextUnlockPanelUI::OnHidden(UIModule& module) {
    if (!IsRunning()) return;
    module.StopRoutine(std::exchange(nextUnlockRoutine, kest::RoutineHandle{}));
    // The stopped sequence would have freed the next button at its end.
    LockNextLevelButton(false);
}

void NextUnlockPanelUI::OnEquipButtonClicked() {
    SetInteractable(nextUnlockEquipButton, false);
    ShopModule* shop = ModuleRegistry::Shop.Get();
    if (!shop || !nextUnlock) {
        kest::Log::Error(
            "NextUnlockPanelUI: the equip button has no item or no shop module to equip it with");
    } else {
        shop->EquipCustomizationItem(nextUnlock, shop->AutoSaveFreeUnlockProgress());
    }
    PlayClick(ButtonState::Positive);
}

}  // namespace KestTemplateNamespace
