#include "ui/MenuTap.h"

#include "root/KestTemplate.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

bool FindMenuButtonTap(kest::Vec2& at) {
    const UIModule* ui = KestTemplate::UI.Get();
    const kest::UIEventSystem* events = kest::UIEventSystem::Current();
    if (!ui || !events) return false;
    // A bot declines the bonus menu's ad: its continue buttons lead on to the level-completed menu.
    for (const kest::Ref<kest::Button>* ref :
         {&ui->startLevelButton, &ui->levelFailedRestartButton, &ui->levelCompletedNextLevelButton,
          &ui->bonusLevelRewardV1ContinueButton, &ui->bonusLevelRewardV2ContinueButton}) {
        const kest::Button* button = ref->Get();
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

}  // namespace KestTemplateNamespace
