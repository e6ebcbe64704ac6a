#include "ui/MenuTap.h"

#include "base/ModuleRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/BonusLevelRewardMenuUI.h"
#include "ui/LevelCompletedMenuUI.h"
#include "ui/LevelFailedMenuUI.h"
#include "ui/MainMenuUI.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

bool FindMenuButtonTap(kest::Vec2& at) {
    const UIModule* ui = ModuleRegistry::UI.Get();
    const kest::UIEventSystem* events = kest::UIEventSystem::Current();
    if (!ui || !events) return false;
    const auto* main = ui->MenuOf<MainMenuUI>(UIElementType::MainMenu);
    const auto* failed = ui->MenuOf<LevelFailedMenuUI>(UIElementType::LevelFailedMenu);
    const auto* completed = ui->MenuOf<LevelCompletedMenuUI>(UIElementType::LevelCompletedMenu);
    const auto* bonus = ui->MenuOf<BonusLevelRewardMenuUI>(UIElementType::BonusLevelRewardMenu);
    // A bot declines the bonus menu's ad: its continue buttons lead on to the level-completed menu.
    for (const kest::Button* button : {main ? main->startLevelButton.Get() : nullptr,
                                       failed ? failed->levelFailedRestartButton.Get() : nullptr,
                                       completed ? completed->levelCompletedNextLevelButton.Get() : nullptr,
                                       bonus ? bonus->bonusLevelRewardV1ContinueButton.Get() : nullptr,
                                       bonus ? bonus->bonusLevelRewardV2ContinueButton.Get() : nullptr}) {
        if (!button || !button->GetSceneObject().ActiveInHierarchy() || !button->IsInteractable()) continue;
        const kest::RectTransform* rect = kest::RectTransform::Of(button->GetSceneObject());
        if (!rect || !rect->HasLayout()) continue;
        const kest::Rect r = rect->ScreenRect();
        const kest::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        kest::UIRaycastHit hit;
        if (!events->Raycast(centre, hit) || !hit.object) continue;
        if (&hit.object->GetTransform() != &button->GetTransform() &&
            !hit.object->GetTransform().IsChildOf(&button->GetTransform()))
            continue;
        at = centre;
        return true;
    }
    return false;
}

kest::Button* PressableStartButton() {
    UIModule* ui = ModuleRegistry::UI.Get();
    if (!ui || !ui->IsVisible(UIElementType::MainMenu)) return nullptr;
    const auto* main = ui->MenuOf<MainMenuUI>(UIElementType::MainMenu);
    kest::Button* start = main ? main->startLevelButton.Get() : nullptr;
    return start && start->IsInteractable() ? start : nullptr;
}

}  // namespace KestTemplateNamespace
