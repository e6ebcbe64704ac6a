#include "ui/TopBarButtonUI.h"

#include "runtime/assets/FieldRegistry.h"
#include "ui/MenuButtons.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

using namespace menu;

void TopBarButtonUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<TopBarButtonUI>("TopBarButtonUI")
        .Base<UIMenu>()
        .Field("button", &TopBarButtonUI::button);
}

kest::Button* TopBarButtonUI::RestartButton(const UIModule& ui) {
    const TopBarButtonUI* top = ui.MenuOf<TopBarButtonUI>(UIElementType::TopRestartButton);
    return top ? top->button.Get() : nullptr;
}

kest::Button* TopBarButtonUI::SkipButton(const UIModule& ui) {
    const TopBarButtonUI* top = ui.MenuOf<TopBarButtonUI>(UIElementType::TopSkipLevelButton);
    return top ? top->button.Get() : nullptr;
}

void TopBarButtonUI::Wire(UIModule&, const UIElement& element) {
    skip = element.Type() == UIElementType::TopSkipLevelButton;
    WireButton(button, &TopBarButtonUI::OnClicked);
}

void TopBarButtonUI::OnShown(UIModule&) {
    SetInteractable(button, true);
}

void TopBarButtonUI::OnClicked() {
    UIModule* module = ui.Get();
    if (!module || !Interactable(button)) return;
    const UIModule::ButtonClickDelegate& callback =
        skip ? module->SkipLevelButtonClicked : module->RestartLevelButtonClicked;
    if (!callback || !callback()) return;
    if (kest::Button* b = RestartButton(*module)) b->interactable = false;
    if (kest::Button* b = SkipButton(*module)) b->interactable = false;
    if (!skip) {
        PlayClick(ButtonState::Neutral);
        return;
    }
    module->StartRoutine(ReEnableTopButtonsRoutine(ui));
    PlayClick(ButtonState::Positive);
}

kest::Routine TopBarButtonUI::ReEnableTopButtonsRoutine(kest::Ref<UIModule> ui) {
    co_await kest::WaitRealSeconds{2};
    if (UIModule* module = ui.Get()) {
        if (kest::Button* b = RestartButton(*module)) b->interactable = true;
        if (kest::Button* b = SkipButton(*module)) b->interactable = true;
    }
}

}  // namespace KestTemplateNamespace
