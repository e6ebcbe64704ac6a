// MainMenuUI: the main menu's behaviour, on the MainMenu element's object: the start, gallery and
// shop buttons, the settings pop-up with its vibration, sound and music switches, and the title.
// A start tap goes to the level flow's StartLevelButtonClicked; gallery and shop swap this menu for
// theirs (or fade to the shop's own scene). Showing the menu makes its buttons usable again and
// closes the settings pop-up at once. Wired by the UI module (see UIMenu.h).
#pragma once

#include "runtime/core/Object.h"
#include "ui/UIMenu.h"

namespace kest {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class MainMenuUI : public UIMenu {
public:
    kest::Ref<kest::Button> startLevelButton, galleryButton, shopButton, settingsButton;
    kest::Ref<kest::RectTransform> settingsPanel;
    bool settingsPanelVisible = false;
    kest::Ref<kest::Button> settingsVibrationButton, settingsSoundButton;
    kest::Ref<kest::Image> settingsVibrationImage, settingsSoundImage;  // found at wiring
    // Optional: the music switch beside the sound switch (the audio module's "MusicEnabled").
    kest::Ref<kest::Button> settingsMusicButton;
    kest::Ref<kest::Image> settingsMusicImage;  // found at wiring
    // Optional: the title label; a game scene names its own title with a MenuTitle.
    kest::Ref<kest::Text> mainMenuTitle;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnShown(UIModule& ui) override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnStartLevelButtonClicked();
    void OnGalleryButtonClicked();
    void OnShopButtonClicked();
    void OnSettingsButtonClicked();
    void OnVibrationButtonClicked();
    void OnSoundButtonClicked();
    void OnMusicButtonClicked();
    void RefreshSettingsImages();
};

}  // namespace KestTemplateNamespace
