// UIMenu: the base of a menu's behaviour. A menu is a UIElement (the record of its visibility) plus a
// UIMenu component on the element's root object, beside the element's handler: it holds the menu's
// own references (its buttons, labels, animators), wires its buttons and answers the UI module's show
// and hide of its element. The UI module finds it there when it registers its element list and calls
// it from Show and Hide; nothing else shows or hides a menu.
//
// Two kinds of menus:
// - the template's, one per UIElementType, listed in the UI module's element list ("UI/UIModule");
// - a game's own, named: a UIMenu subclass with `menuName` set, anywhere under a canvas in the game's
//   scene. It registers itself with KestTemplate::UI when it is created (Awake) and leaves when it is
//   destroyed; KestTemplate::UI->Show/Hide/IsVisible take its name. Its element's handler is the
//   object's CanvasGroup, else its clip player (Animation), else its Animator, else the menu itself
//   (then only the object's active state changes); `showAnimation`/`hideAnimation` name its clips.
//   Registration hides it at once, as the element list's menus are hidden at the module's creation.
//
// Lifetime and order: Wire runs once, when the UI module registers the menu (WireTo: before the
// menu's own Awake when its object starts hidden, so a menu sets itself up in Wire, never in Awake);
// `ui` is the module from then on, and WireButton there hooks a button's clicks to one of the menu's
// handlers. OnShown runs after every immediate Show of its element, also when it was visible already;
// OnHidden after a Hide that hid it. A template menu starts its timed routines on the UI module
// (StartRoutine there), whose object stays active, so a wait outlives the menu's own object being
// switched off. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Button;
class FieldRegistry;
}  // namespace kest

namespace KestTemplateNamespace {

class UIElement;
class UIModule;

class UIMenu : public kest::Component {
public:
    // A game's menu: the name it is shown and hidden by. Empty for the template's own menus, whose
    // element is in the UI module's list.
    std::string menuName;
    std::string showAnimation, hideAnimation;

    // Once, at registration: wire the buttons, apply the module's current settings. `element` is the
    // menu's record; its Type() means something only for a menu of the module's list.
    virtual void Wire(UIModule& ui, const UIElement& element);
    // What the UI module calls at registration: keeps the module in `ui`, then Wire.
    void WireTo(UIModule& module, const UIElement& element);
    virtual void OnShown(UIModule& ui);
    virtual void OnHidden(UIModule& ui);

    // A named menu joins the UI module here and leaves it in OnDestroy; a subclass that overrides
    // either calls the base's.
    void Awake() override;
    void OnDestroy() override;

    // Registers the base's fields; a subclass's registration names UIMenu as its base.
    static void RegisterFields(kest::FieldRegistry& r);

protected:
    // The module that wired the menu; none before Wire.
    kest::Ref<UIModule> ui;

    // Runs `handler` on every click of `button`; an absent (optional) button is skipped.
    void WireButton(const kest::Ref<kest::Button>& button, std::function<void()> handler);
    // The same with one of the menu's own handlers, as WireButton(b, &MainMenuUI::OnShopButtonClicked).
    template <typename Menu>
    void WireButton(const kest::Ref<kest::Button>& button, void (Menu::*handler)()) {
        Menu* menu = static_cast<Menu*>(this);
        WireButton(button, [menu, handler] { (menu->*handler)(); });
    }

private:
    bool registeredByName = false;
};

}  // namespace KestTemplateNamespace
