// NextUnlockPanelUI: the next-unlock panel's behaviour, on its element's object: one step towards
// the shop's next free item (icon, lock, bar and percentage), then, once the item is unlocked, the
// "UNLOCKED!" text, the celebration and the equip button. UIModule::PlayNextUnlockAnimation starts it.
// The sequence runs as a routine on the UI module; while it runs the level-completed next button is
// locked, and hiding the panel ends it.
#pragma once

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"
#include "ui/UIMenu.h"

namespace kest {
class Animator;
class Button;
class Image;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class CustomizationItem;

class NextUnlockPanelUI : public UIMenu {
public:
    kest::Ref<kest::Image> nextUnlockIcon;
    kest::Ref<kest::Image> nextUnlockProgress;  // its fill amount is the bar
    kest::Ref<kest::Text> nextUnlockProgressText;
    kest::Ref<kest::Animator> nextUnlockUnlockedAnim;
    kest::Ref<kest::SceneObject> nextUnlockLockIcon;
    kest::Ref<kest::Button> nextUnlockEquipButton;
    // The item the panel shows, or none.
    kest::Ref<CustomizationItem> nextUnlock;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnHidden(UIModule& ui) override;

    // See UIModule::PlayNextUnlockAnimationRoutine.
    kest::Routine PlayNextUnlockAnimationRoutine(int unlockProgressCurrent, int unlockProgressTotal);
    bool IsRunning() const;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::Routine ShowNextUnlockRoutine(int unlockProgressCurrent, int unlockProgressTotal);
    void WriteProgress(float fill);
    void OnEquipButtonClicked();
    void LockNextLevelButton(bool locked);

    kest::RoutineHandle nextUnlockRoutine;  // the running ShowNextUnlockRoutine, on the UI module
};

}  // namespace KestTemplateNamespace
