#include "ui/UIMenu.h"

#include <utility>

#include "base/ModuleRegistry.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Button.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

void UIMenu::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<UIMenu>("UIMenu")
        .Field("menuName", &UIMenu::menuName)
        .Field("showAnimation", &UIMenu::showAnimation)
        .Field("hideAnimation", &UIMenu::hideAnimation);
}

void UIMenu::WireTo(UIModule& module, const UIElement& element) {
    ui = kest::Ref<UIModule>(&module);
    Wire(module, element);
}

void UIMenu::WireButton(const kest::Ref<kest::Button>& button, std::function<void()> handler) {
    if (kest::Button* b = button.Get()) b->onClick.AddListener(std::move(handler));
}

void UIMenu::Wire(UIModule&, const UIElement&) {}
void UIMenu::OnShown(UIModule&) {}
void UIMenu::OnHidden(UIModule&) {}

void UIMenu::Awake() {
    if (menuName.empty()) return;  // one of the element list's menus: the module wires it
    UIModule* ui = ModuleRegistry::UI.Get();
    if (!ui) {
        kest::Log::Error(kest::Str("UIMenu \"", menuName, "\" (object \"", GetSceneObject().Name(),
                                   "\"): there is no UI module to register with; the menu cannot be shown"));
        return;
    }
    registeredByName = ui->RegisterMenu(*this);
}

void UIMenu::OnDestroy() {
    if (!registeredByName) return;
    registeredByName = false;
    if (UIModule* ui = ModuleRegistry::UI.Get()) ui->UnregisterMenu(*this);
}

}  // namespace KestTemplateNamespace
