#include "ui/MenuTitle.h"

#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

void MenuTitle::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<MenuTitle>("MenuTitle").Field("title", &MenuTitle::title);
}

void MenuTitle::Awake() {
    UIModule* ui = KestTemplate::UI.Get();
    if (!ui || !ui->mainMenuTitle) {
        kest::Log::Warning("MenuTitle '" + title + "': the UI module has no main menu title to set");
        return;
    }
    replaced = std::string(ui->MainMenuTitle());
    ui->SetMainMenuTitle(title);
}

void MenuTitle::OnDestroy() {
    if (!replaced) return;
    if (UIModule* ui = KestTemplate::UI.Get()) ui->SetMainMenuTitle(*replaced);
    replaced.reset();
}

}  // namespace KestTemplateNamespace
