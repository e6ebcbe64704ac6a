// TopBarButtonUI: the top bar's restart or skip button during play, on the TopRestartButton or
// TopSkipLevelButton element's object (which of the two it is comes from the element it is wired
// for). A tap goes to the level flow's RestartLevelButtonClicked or SkipLevelButtonClicked; an
// accepted one disables both top buttons, and after a skip they come back 2 s later in real time
// (the skip may open a rewarded ad the player declines). Showing the element makes its button
// usable. The level-end menus retire both buttons through UIModule (TopRestartButton/TopSkipButton).
#pragma once

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"
#include "ui/UIElement.h"
#include "ui/UIMenu.h"

namespace kest {
class Button;
}

namespace KestTemplateNamespace {

class TopBarButtonUI : public UIMenu {
public:
    kest::Ref<kest::Button> button;

    void Wire(UIModule& ui, const UIElement& element) override;
    void OnShown(UIModule& ui) override;

    // The top bar's restart and skip buttons of `ui`, or null.
    static kest::Button* RestartButton(const UIModule& ui);
    static kest::Button* SkipButton(const UIModule& ui);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnClicked();
    static kest::Routine ReEnableTopButtonsRoutine(kest::Ref<UIModule> ui);

    bool skip = false;  // wired for the skip button's element
};

}  // namespace KestTemplateNamespace
