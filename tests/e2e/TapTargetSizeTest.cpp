// Every button a player can tap in the shipped game is at least 44 CSS pixels on a side on the
// smallest phone screen the browser build serves, 360 x 640 at one pixel per CSS pixel: each HUD
// element and menu is shown in turn (the main menu with its settings pop-up open) and, once its
// appear animation is over, the buttons then active are measured on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "UIMenus.h"
#include "WholeGame.h"
#include "runtime/ui/Button.h"
#include "ui/UIElement.h"
#include "ui/UIModule.h"

using namespace kest;
using kest::test::Menu;
using namespace KestTemplateNamespace;

TEST(TapTargetSizeTest, EveryButtonIsAtLeast44PixelsOnASideAt360x640) {
    constexpr float kSmallest = 44;
    Engine rt;
    rt.screen.SetSize(360, 640);
    // The rewarding flow: its level-completed menu waits with its buttons (the plain flow's moves on to
    // the next level by itself and has none), so every menu's buttons stay up to be measured.
    ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt, LevelFlowMode::Rewards));
    rt.RunFrames(2);
    UIModule& ui = *KestTemplate::UI;
    std::vector<UIElementType> elements(UIElement::UI_HUD_ELEMENTS.begin(), UIElement::UI_HUD_ELEMENTS.end());
    elements.insert(elements.end(), UIElement::UI_MENUS.begin(), UIElement::UI_MENUS.end());
    std::ostringstream small;
    int measured = 0;
    for (UIElementType type : elements) {
        ui.HideAllUIElements(0);
        ui.Show(type, 0, 0, 0);
        rt.RunFrames(90);  // the menus' appear animations
        if (type == UIElementType::MainMenu)
            test::TapCentre(rt, *Menu<MainMenuUI>(ui).settingsButton, 30);  // its pop-up too
        UIEventSystem::Current()->UpdateLayout();
        for (const Button* button : rt.FindComponents<Button>()) {
            const RectTransform* rect = RectTransform::Of(button->GetSceneObject());
            if (!rect) continue;
            const Rect r = rect->ScreenRect();
            ++measured;
            if (std::min(r.width, r.height) < kSmallest)
                small << "\n  " << button->GetSceneObject().Name() << " (element " << static_cast<int>(type)
                      << "): " << r.width << " x " << r.height;
        }
    }
    EXPECT_GT(measured, 20);
    EXPECT_TRUE(small.str().empty()) << "buttons under " << kSmallest << " px at 360 x 640:" << small.str();
}
