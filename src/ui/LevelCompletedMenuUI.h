// LevelCompletedMenuUI: the level-completed menu's behaviour, on its element's object: the completion
// text and, for the ShowButtons variant, the restart and next buttons. The variant is the UI module's
// LevelCompleteMenuType, applied here when it is set. Showing the menu makes its buttons usable,
// retires the top bar and, unless the variant waits for a button, asks the level flow for the next
// level: at once (DirectFadeOut, before Show returns) or 1 s later in real time (ShowTextThenFadeOut).
#pragma once

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"
#include "ui/UIMenu.h"
#include "ui/UIModule.h"

namespace kest {
class Button;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class LevelCompletedMenuUI : public UIMenu {
public:
    kest::Ref<kest::Button> levelCompletedRestartButton, levelCompletedNextLevelButton;
    kest::Ref<kest::Text> levelCompletedText;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnShown(UIModule& ui) override;
    // Shows the text and the buttons the variant has.
    void ApplyType(UIModule::LevelCompleteMenu value);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnRestartButtonClicked();
    void OnNextButtonClicked();
    static kest::Routine ContinueToNextLevelRoutine(kest::Ref<UIModule> ui);
};

}  // namespace KestTemplateNamespace
