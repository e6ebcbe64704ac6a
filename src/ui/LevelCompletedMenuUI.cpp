#include "ui/LevelCompletedMenuUI.h"

#include "runtime/assets/FieldRegistry.h"
#include "runtime/ui/Text.h"
#include "ui/MenuButtons.h"
#include "ui/TopBarButtonUI.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

using namespace menu;
using LevelCompleteMenu = UIModule::LevelCompleteMenu;

void LevelCompletedMenuUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LevelCompletedMenuUI>("LevelCompletedMenuUI")
        .Base<UIMenu>()
        .Field("levelCompletedRestartButton", &LevelCompletedMenuUI::levelCompletedRestartButton)
        .Field("levelCompletedNextLevelButton", &LevelCompletedMenuUI::levelCompletedNextLevelButton)
        .Field("levelCompletedText", &LevelCompletedMenuUI::levelCompletedText);
}

void LevelCompletedMenuUI::Wire(UIModule&, const UIElement&) {
    WireButton(levelCompletedRestartButton, &LevelCompletedMenuUI::OnRestartButtonClicked);
    WireButton(levelCompletedNextLevelButton, &LevelCompletedMenuUI::OnNextButtonClicked);
}

void LevelCompletedMenuUI::ApplyType(LevelCompleteMenu value) {
    if (kest::Text* text = levelCompletedText.Get())
        text->SetEnabled(value != LevelCompleteMenu::DirectFadeOut);
    const bool buttons = value == LevelCompleteMenu::ShowButtons;
    SetObjectActive(levelCompletedRestartButton, buttons);
    SetObjectActive(levelCompletedNextLevelButton, buttons);
}

void LevelCompletedMenuUI::OnShown(UIModule& module) {
    SetInteractable(levelCompletedRestartButton, true);
    SetInteractable(levelCompletedNextLevelButton, true);
    if (kest::Button* b = TopBarButtonUI::RestartButton(module)) {
        b->interactable = false;
        module.Hide(UIElementType::TopRestartButton, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    }
    if (kest::Button* b = TopBarButtonUI::SkipButton(module)) {
        b->interactable = false;
        module.Hide(UIElementType::TopSkipLevelButton, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    }
    switch (module.LevelCompleteMenuType()) {
        case LevelCompleteMenu::ShowButtons:
            break;
        case LevelCompleteMenu::DirectFadeOut:
            // No wait: the next level is asked for before Show returns.
            if (module.NextLevelButtonClicked) module.NextLevelButtonClicked();
            break;
        case LevelCompleteMenu::ShowTextThenFadeOut:
            module.StartRoutine(ContinueToNextLevelRoutine(kest::Ref<UIModule>(&module)));
            break;
    }
}

kest::Routine LevelCompletedMenuUI::ContinueToNextLevelRoutine(kest::Ref<UIModule> ui) {
    co_await kest::WaitRealSeconds{1};
    if (UIModule* module = ui.Get())
        if (module->NextLevelButtonClicked) module->NextLevelButtonClicked();
}

void LevelCompletedMenuUI::OnRestartButtonClicked() {
    UIModule* module = ui.Get();
    if (!module || !module->IsVisible(UIElementType::LevelCompletedMenu) ||
        !Interactable(levelCompletedRestartButton))
        return;
    if (!module->RestartLevelButtonClicked || !module->RestartLevelButtonClicked()) return;
    SetInteractable(levelCompletedRestartButton, false);
    SetInteractable(levelCompletedNextLevelButton, false);
    PlayClick(ButtonState::Neutral);
}

void LevelCompletedMenuUI::OnNextButtonClicked() {
    UIModule* module = ui.Get();
    if (!module || !module->IsVisible(UIElementType::LevelCompletedMenu) ||
        !Interactable(levelCompletedNextLevelButton))
        return;
    if (!module->NextLevelButtonClicked || !module->NextLevelButtonClicked()) return;
    SetInteractable(levelCompletedNextLevelButton, false);
    SetInteractable(levelCompletedRestartButton, false);
    PlayClick(ButtonState::Positive);
}

}  // namespace KestTemplateNamespace
