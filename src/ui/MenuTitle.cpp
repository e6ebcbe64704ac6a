#include "ui/MenuTitle.h"

#include "base/ModuleRegistry.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

void MenuTitle::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<MenuTitle>("MenuTitle").Field("title", &MenuTitle::title);
}

void MenuTitle::Awake() {
    UIModule* ui = ModuleRegistry::UI.Get();
    if (!ui || !ui->HasMainMenuTitle()) {
        kest::Log::Warning("MenuTitle '" + title + "': the UI module has no main menu title to set");
        return;
    }
    replaced = std::string(ui->MainMenuTitle());
    ui->SetMainMenuTitle(title);
}

void MenuTitle::OnDestroy() {
    if (!replaced) return;
    if (UIModule* ui = ModuleRegistry::UI.Get()) ui->SetMainMenuTitle(*replaced);
    replaced.reset();
}

}  // namespace KestTemplateNamespace
