// DialogUI: the yes/no dialog's behaviour, on the Dialog element's object: its question label, its
// two buttons and the action each answer runs. UIModule::ShowDialog sets it up and shows the element;
// an answer takes its action, hides the dialog (whose hide forgets both actions), then runs it.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/core/Object.h"
#include "ui/UIMenu.h"

namespace kest {
class Button;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class DialogUI : public UIMenu {
public:
    kest::Ref<kest::Text> dialogLabel;
    kest::Ref<kest::Button> dialogNoButton, dialogYesButton;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnHidden(UIModule& ui) override;
    void SetUp(std::string_view label, std::function<void()> yesButtonAction,
               std::function<void()> noButtonAction);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnDialogButtonClicked(bool yesButtonClicked);

    std::function<void()> dialogNoButtonAction, dialogYesButtonAction;
};

}  // namespace KestTemplateNamespace
