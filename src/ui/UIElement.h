// UIElement: the record of one menu, panel or HUD widget: its UIElementType, the component on its root
// object that carries its visibility (a canvas group, a clip player, an animator, or any other
// component, for which only the object's active state changes) and the names of its show and hide
// animations. Authored as entries of the UI module's element list; owned by the UI module, which is
// the only caller of Initialize, Show and Hide (everyone else goes through UIModule::Show / Hide).
//
// UIElementCanvas groups the elements registered under one root canvas, so that the canvas's object
// is switched off together with the last of its elements. The element keeps a plain pointer to its
// canvas record: both are owned by the module and never move once registration has finished.
//
// Durations are signed: above 0 the transition lasts exactly that long; below 0 a canvas group fades
// over the absolute value and a clip or animator state plays at its own speed; 0 is instant.
#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Canvas;
class FieldRegistry;
}  // namespace kest

namespace KestTemplateNamespace {

enum class UIElementType : int32_t {
    TotalCoinsText = 0,
    Progressbar = 1,
    SwipeTutorial = 6,
    TapToDoStuffTutorial = 7,
    MainMenu = 8,
    ShopMenu = 9,
    GalleryMenu = 10,
    LevelFailedMenu = 11,
    LevelCompletedMenu = 12,
    NextUnlockPanel = 13,
    Dialog = 17,
    CalloutText = 18,
    BonusLevelRewardMenu = 19,
    FPSCounter = 20,
    TopRestartButton = 21,
    TopSkipLevelButton = 22,
    TopCurrentLevelText = 23,
};

// Every UIElementType with the name asset files and scripts spell it with.
inline constexpr std::pair<std::string_view, UIElementType> UI_ELEMENT_TYPE_NAMES[] = {
    {"TotalCoinsText", UIElementType::TotalCoinsText},
    {"Progressbar", UIElementType::Progressbar},
    {"SwipeTutorial", UIElementType::SwipeTutorial},
    {"TapToDoStuffTutorial", UIElementType::TapToDoStuffTutorial},
    {"MainMenu", UIElementType::MainMenu},
    {"ShopMenu", UIElementType::ShopMenu},
    {"GalleryMenu", UIElementType::GalleryMenu},
    {"LevelFailedMenu", UIElementType::LevelFailedMenu},
    {"LevelCompletedMenu", UIElementType::LevelCompletedMenu},
    {"NextUnlockPanel", UIElementType::NextUnlockPanel},
    {"Dialog", UIElementType::Dialog},
    {"CalloutText", UIElementType::CalloutText},
    {"BonusLevelRewardMenu", UIElementType::BonusLevelRewardMenu},
    {"FPSCounter", UIElementType::FPSCounter},
    {"TopRestartButton", UIElementType::TopRestartButton},
    {"TopSkipLevelButton", UIElementType::TopSkipLevelButton},
    {"TopCurrentLevelText", UIElementType::TopCurrentLevelText}};

struct UIElementCanvas;
class UIMenu;

class UIElement {
public:
    // The three groups, in the order in which their elements are hidden.
    static constexpr std::array<UIElementType, 7> UI_HUD_ELEMENTS{
        UIElementType::TotalCoinsText,  UIElementType::Progressbar,        UIElementType::CalloutText,
        UIElementType::FPSCounter,      UIElementType::TopRestartButton,   UIElementType::TopSkipLevelButton,
        UIElementType::TopCurrentLevelText};
    static constexpr std::array<UIElementType, 2> UI_TUTORIALS{UIElementType::SwipeTutorial,
                                                               UIElementType::TapToDoStuffTutorial};
    static constexpr std::array<UIElementType, 8> UI_MENUS{
        UIElementType::MainMenu,           UIElementType::ShopMenu,           UIElementType::GalleryMenu,
        UIElementType::LevelFailedMenu,    UIElementType::LevelCompletedMenu, UIElementType::BonusLevelRewardMenu,
        UIElementType::NextUnlockPanel,    UIElementType::Dialog};

    // The key comparer and hasher of the module's element dictionary: the enumeration's integer value,
    // with no boxing or string work.
    struct Comparer {
        size_t operator()(UIElementType type) const { return static_cast<size_t>(static_cast<int32_t>(type)); }
        bool operator()(UIElementType a, UIElementType b) const {
            return static_cast<int32_t>(a) == static_cast<int32_t>(b);
        }
    };

    // Authored.
    UIElementType m_type = UIElementType::TotalCoinsText;
    kest::Ref<kest::Component> m_navigationHandler;
    std::string showAnimation;
    std::string hideAnimation;
    // Set by registration; none for elements under no canvas and for the fade overlay.
    UIElementCanvas* canvasHolder = nullptr;
    // Set by registration: the menu behaviour on the handler's object, or none.
    kest::Ref<UIMenu> menu;

    UIElementType Type() const { return m_type; }
    kest::Component* NavigationHandler() const { return m_navigationHandler.Get(); }
    bool IsVisible() const { return isVisible; }

    // Joins the element to its root canvas and hides it at once.
    void Initialize(UIElementCanvas* canvas);
    void Show(float duration);
    void Hide(float duration);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    // Each answers the seconds the transition takes.
    float HandleCanvasGroup(float targetAlpha, float duration);
    float HandleAnimation(const std::string& animation, float duration);
    float HandleAnimator(const std::string& animation, float duration);
    // Deactivates `object` now (seconds not above 0) or after `seconds` of real time.
    static void DeactivateAfter(kest::SceneObject& object, float seconds);

    bool isVisible = false;
};

struct UIElementCanvas {
    kest::Ref<kest::Canvas> Canvas;
    std::vector<UIElement*> UIElements;

    UIElementCanvas(kest::Ref<kest::Canvas> canvas, std::vector<UIElement*> elements)
        : Canvas(canvas), UIElements(std::move(elements)) {}
    bool AnyVisible() const {
        for (const UIElement* e : UIElements)
            if (e->IsVisible()) return true;
        return false;
    }
};

}  // namespace KestTemplateNamespace
