#include "ui/DialogUI.h"

#include <utility>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/ui/Text.h"
#include "ui/MenuButtons.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

using namespace menu;

void DialogUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<DialogUI>("DialogUI")
        .Base<UIMenu>()
        .Field("dialogLabel", &DialogUI::dialogLabel)
        .Field("dialogNoButton", &DialogUI::dialogNoButton)
        .Field("dialogYesButton", &DialogUI::dialogYesButton);
}

void DialogUI::Wire(UIModule&, const UIElement&) {
    WireButton(dialogNoButton, [this] {
        if (ui && ui->IsVisible(UIElementType::Dialog)) OnDialogButtonClicked(false);
    });
    WireButton(dialogYesButton, [this] {
        if (ui && ui->IsVisible(UIElementType::Dialog)) OnDialogButtonClicked(true);
    });
}

void DialogUI::SetUp(std::string_view label, std::function<void()> yesButtonAction,
                     std::function<void()> noButtonAction) {
    if (kest::Text* text = dialogLabel.Get()) text->SetText(label);
    dialogYesButtonAction = std::move(yesButtonAction);
    dialogNoButtonAction = std::move(noButtonAction);
}

void DialogUI::OnHidden(UIModule&) {
    dialogNoButtonAction = nullptr;
    dialogYesButtonAction = nullptr;
}

void DialogUI::OnDialogButtonClicked(bool yesButtonClicked) {
    // Taken before the hide, whose hook forgets both actions.
    std::function<void()> action = yesButtonClicked ? dialogYesButtonAction : dialogNoButtonAction;
    ui->Hide(UIElementType::Dialog, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    if (action) action();
    PlayClick(ButtonState::Neutral);
}

}  // namespace KestTemplateNamespace
