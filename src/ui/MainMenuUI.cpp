#include "ui/MainMenuUI.h"

#include <string>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "shop/ShopModule.h"
#include "ui/MenuButtons.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

using namespace menu;

namespace {

// A settings switch shows its state in its own image.
kest::Ref<kest::Image> ImageOf(const kest::Ref<kest::Button>& button) {
    const kest::Button* b = button.Get();
    return kest::Ref<kest::Image>(b ? b->GetSceneObject().GetComponent<kest::Image>() : nullptr);
}

}  // namespace

void MainMenuUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<MainMenuUI>("MainMenuUI")
        .Base<UIMenu>()
        .Field("startLevelButton", &MainMenuUI::startLevelButton)
        .Field("galleryButton", &MainMenuUI::galleryButton)
        .Field("shopButton", &MainMenuUI::shopButton)
        .Field("settingsButton", &MainMenuUI::settingsButton)
        .Field("settingsPanel", &MainMenuUI::settingsPanel)
        .Field("settingsVibrationButton", &MainMenuUI::settingsVibrationButton)
        .Field("settingsSoundButton", &MainMenuUI::settingsSoundButton)
        .Field("settingsMusicButton", &MainMenuUI::settingsMusicButton)
        .Field("mainMenuTitle", &MainMenuUI::mainMenuTitle);
}

void MainMenuUI::Wire(UIModule&, const UIElement&) {
    WireButton(startLevelButton, &MainMenuUI::OnStartLevelButtonClicked);
    WireButton(settingsButton, &MainMenuUI::OnSettingsButtonClicked);
    WireButton(settingsVibrationButton, &MainMenuUI::OnVibrationButtonClicked);
    WireButton(settingsSoundButton, &MainMenuUI::OnSoundButtonClicked);
    WireButton(settingsMusicButton, &MainMenuUI::OnMusicButtonClicked);
    settingsVibrationImage = ImageOf(settingsVibrationButton);
    settingsSoundImage = ImageOf(settingsSoundButton);
    settingsMusicImage = ImageOf(settingsMusicButton);
    // A device known to have no vibration (a browser without it) gets no switch that does nothing.
    const kest::Haptics* haptics = kest::Haptics::Current();
    if (haptics && haptics->Motor() == kest::HapticsMotor::Absent)
        SetObjectActive(settingsVibrationButton, false);
    RefreshSettingsImages();
    WireButton(galleryButton, &MainMenuUI::OnGalleryButtonClicked);
    WireButton(shopButton, &MainMenuUI::OnShopButtonClicked);
}

void MainMenuUI::RefreshSettingsImages() {
    if (kest::Image* image = settingsVibrationImage.Get()) {
        const kest::Haptics* haptics = kest::Haptics::Current();
        image->color = UIModule::ToggleColor(!haptics || haptics->VibrationEnabled());
    }
    if (kest::Image* image = settingsSoundImage.Get()) {
        AudioModule* audio = ModuleRegistry::Audio.Get();
        image->color = UIModule::ToggleColor(!audio || audio->AudioEnabled());
    }
    if (kest::Image* image = settingsMusicImage.Get()) {
        AudioModule* audio = ModuleRegistry::Audio.Get();
        image->color = UIModule::ToggleColor(!audio || audio->MusicEnabled());
    }
}

void MainMenuUI::OnShown(UIModule&) {
    SetInteractable(startLevelButton, true);
    SetInteractable(galleryButton, true);
    SetInteractable(shopButton, true);
    if (settingsButton && settingsPanel) {
        kest::Engine::Current().Tweens().KillByTarget(kest::Ref<kest::Object>(settingsPanel.Get()), false);
        settingsPanelVisible = false;
        settingsPanel->GetTransform().SetLocalScale(kest::Vec3(0));
    }
}

void MainMenuUI::OnStartLevelButtonClicked() {
    UIModule* module = ui.Get();
    if (!module || !module->IsVisible(UIElementType::MainMenu) || !Interactable(startLevelButton)) return;
    const UIModule::ButtonClickDelegate& callback = module->StartLevelButtonClicked;
    if (!callback || !callback()) return;
    SetInteractable(startLevelButton, false);
    SetInteractable(galleryButton, false);
    SetInteractable(shopButton, false);
    PlayClick(ButtonState::Positive);
}

void MainMenuUI::OnGalleryButtonClicked() {
    UIModule* module = ui.Get();
    if (!module || !module->IsVisible(UIElementType::MainMenu)) return;
    module->Hide(UIElementType::MainMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    module->Show(UIElementType::GalleryMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0.25f, 0);
    PlayClick(ButtonState::Neutral);
}

void MainMenuUI::OnShopButtonClicked() {
    UIModule* module = ui.Get();
    if (!module || !module->IsVisible(UIElementType::MainMenu)) return;
    ShopModule* shop = ModuleRegistry::Shop.Get();
    const std::string shopScene = shop ? shop->ShopScene() : std::string();
    if (shopScene.empty()) {
        module->Hide(UIElementType::MainMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
        module->Show(UIElementType::ShopMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0.25f, 0);
    } else {
        module->shopPrecedingSceneIndex = kest::Runtime::Current().ActiveScene().BuildIndex();
        module->Hide(UIElementType::MainMenu, 0.25f, 0);
        module->StartRoutine(module->FadeToSceneRoutine(shopScene, 0.25f));
    }
    PlayClick(ButtonState::Neutral);
}

void MainMenuUI::OnSettingsButtonClicked() {
    kest::RectTransform* panel = settingsPanel.Get();
    if (!panel) return;
    settingsPanelVisible = !settingsPanelVisible;
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    const kest::Ref<kest::RectTransform> ref(panel);
    tweens.KillByTarget(kest::Ref<kest::Object>(panel), false);
    tweens
        .To<kest::Vec3>([ref] { return ref ? ref->GetTransform().LocalScale() : kest::Vec3(0); },
                        [ref](kest::Vec3 v) {
                            if (ref) ref->GetTransform().SetLocalScale(v);
                        },
                        kest::Vec3(settingsPanelVisible ? 1.0f : 0.0f), 0.25f)
        .SetTarget(kest::Ref<kest::Object>(panel))
        .SetUpdate(kest::UpdateClock::Real);
    PlayClick(ButtonState::Neutral);
}

void MainMenuUI::OnVibrationButtonClicked() {
    kest::Haptics* haptics = kest::Haptics::Current();
    if (!haptics) return;
    haptics->SetVibrationEnabled(!haptics->VibrationEnabled());
    RefreshSettingsImages();
    PlayClick(haptics->VibrationEnabled() ? ButtonState::Positive : ButtonState::Negative);
}

void MainMenuUI::OnSoundButtonClicked() {
    AudioModule* audio = ModuleRegistry::Audio.Get();
    if (!audio) return;
    audio->SetAudioEnabled(!audio->AudioEnabled());
    RefreshSettingsImages();
    PlayClick(ButtonState::Positive);
}

// As the vibration switch: the click says which way it went.
void MainMenuUI::OnMusicButtonClicked() {
    AudioModule* audio = ModuleRegistry::Audio.Get();
    if (!audio) return;
    audio->SetMusicEnabled(!audio->MusicEnabled());
    RefreshSettingsImages();
    PlayClick(audio->MusicEnabled() ? ButtonState::Positive : ButtonState::Negative);
}

}  // namespace KestTemplateNamespace
