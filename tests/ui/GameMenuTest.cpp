// A game's own menu registered by name beside the shipped UI module: it hides at registration, shows
// and hides by its name (now, delayed, and with the menus), runs its hooks, takes taps only while
// shown, refuses names it cannot have, and leaves the module when it is destroyed.
#include <gtest/gtest.h>

#include <string>

#include "UIMenus.h"
#include "UIModuleFixture.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

// What a game writes: a menu with one button, counting what reaches it.
struct PickMenu : UIMenu {
    Ref<Button> go;
    int shown = 0, hidden = 0, taps = 0;
    void Wire(UIModule&, const UIElement&) override {
        go->onClick.AddListener([this] { ++taps; });
    }
    void OnShown(UIModule&) override { ++shown; }
    void OnHidden(UIModule&) override { ++hidden; }
};

class GameMenuTest : public test::UIModuleFixture {
protected:
    GameMenuTest() { ui = LoadShippedUIModule(); }

    // "GameCanvas/<object>" with a canvas group and a PickMenu named `name`, and its "Go" button; built as
    // a scene file is (every Awake after the whole tree exists). Without a canvas, the menu is top-level.
    PickMenu& MakeMenu(const std::string& name, bool underCanvas = true, const std::string& object = "Pick") {
        SceneObject* canvas = nullptr;
        if (underCanvas) {
            canvas = &rt.CreateObjectUnderConstruction("GameCanvas");
            canvas->AddComponent<Canvas>().referenceResolution = {1080, 1920};
        }
        SceneObject& root =
            rt.CreateObjectUnderConstruction(object, canvas ? &canvas->GetTransform() : nullptr);
        RectTransform& area = root.AddComponent<RectTransform>();
        area.anchorMin = Vec2(0);
        area.anchorMax = Vec2(1);
        area.sizeDelta = Vec2(0);
        root.AddComponent<CanvasGroup>();
        PickMenu& menu = root.AddComponent<PickMenu>();
        menu.menuName = name;
        SceneObject& go = rt.CreateObjectUnderConstruction("Go", &root.GetTransform());
        RectTransform& rect = go.AddComponent<RectTransform>();
        rect.sizeDelta = {300, 200};
        go.AddComponent<Image>();
        menu.go = &go.AddComponent<Button>();
        rt.FinishConstruction(canvas ? *canvas : root);
        return menu;
    }

    UIModule* ui = nullptr;
};

TEST_F(GameMenuTest, ShowsAndHidesByNameAndTakesTapsOnlyWhileShown) {
    ASSERT_NE(ui, nullptr);
    PickMenu& menu = MakeMenu("Pick");
    EXPECT_FALSE(ui->IsVisible("Pick"));
    EXPECT_FALSE(menu.GetSceneObject().ActiveSelf()) << "registration hides it, as the listed menus are";
    EXPECT_FALSE(menu.GetSceneObject().GetTransform().Parent()->GetSceneObject().ActiveSelf())
        << "and its canvas with it";

    ui->Show("Pick", 0);
    EXPECT_TRUE(ui->IsVisible("Pick"));
    EXPECT_TRUE(menu.GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(menu.shown, 1);
    Tap(*menu.go);
    EXPECT_EQ(menu.taps, 1);

    ui->Hide("Pick", 0);
    EXPECT_FALSE(ui->IsVisible("Pick"));
    EXPECT_EQ(menu.hidden, 1);
    ui->Hide("Pick", 0);
    EXPECT_EQ(menu.hidden, 1) << "a hide of a hidden menu runs no hook";
    Tap(*menu.go);
    EXPECT_EQ(menu.taps, 1) << "a hidden menu takes no tap";

    // Delayed, in real time, and hidden with the template's menus.
    ui->Show("Pick", UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0.25f);
    RunSeconds(0.2f);
    EXPECT_FALSE(ui->IsVisible("Pick"));
    RunSeconds(0.1f);
    EXPECT_TRUE(ui->IsVisible("Pick"));
    ui->HideAllMenus(0);
    EXPECT_FALSE(ui->IsVisible("Pick"));
    EXPECT_EQ(menu.hidden, 2);

    // A template type's name reaches the typed element.
    ui->Show("MainMenu", 0);
    EXPECT_TRUE(ui->IsVisible(UIElementType::MainMenu));
    EXPECT_TRUE(ui->IsVisible("MainMenu"));
}

TEST_F(GameMenuTest, ANameItCannotHaveOrNoCanvasIsRefusedWithTheMenuNamed) {
    ASSERT_NE(ui, nullptr);
    MakeMenu("Pick");
    struct Case {
        std::string name;
        bool underCanvas;
        std::string message;
    };
    const Case cases[] = {
        {"Pick", true, "takes the name of a menu that is registered already"},
        {"MainMenu", true, "takes the name of one of the template's UIElementTypes"},
        {"Loose", false, "is under no Canvas"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        ClearContentRefusals();
        PickMenu& refused = MakeMenu(c.name, c.underCanvas, "Refused" + c.name);
        ASSERT_EQ(cap.Count(LogLevel::Error), 1u) << c.name;
        EXPECT_NE(cap.Entries()[0].message.find("\"" + c.name + "\""), std::string::npos)
            << cap.Entries()[0].message;
        EXPECT_NE(cap.Entries()[0].message.find(c.message), std::string::npos) << cap.Entries()[0].message;
        EXPECT_EQ(ui->FindMenuElement(c.name) && ui->FindMenuElement(c.name)->menu.Get() == &refused, false)
            << c.name;
        EXPECT_TRUE(refused.GetSceneObject().ActiveSelf()) << "a refused menu is left as authored";
        EXPECT_EQ(!FirstContentRefusal().empty(), !c.underCanvas)
            << "only a menu that can never show refuses the content";
    }
    ClearContentRefusals();
}

TEST_F(GameMenuTest, ADestroyedMenuLeavesTheModuleAndItsNameIsFreeAgain) {
    ASSERT_NE(ui, nullptr);
    PickMenu& first = MakeMenu("Pick");
    ui->Show("Pick", 0);
    SceneObject& canvas = first.GetSceneObject().GetTransform().Parent()->GetSceneObject();
    rt.DestroyImmediate(canvas);  // the scene that held it is gone
    EXPECT_EQ(ui->FindMenuElement("Pick"), nullptr);
    EXPECT_FALSE(ui->IsVisible("Pick"));
    ui->Show("Pick", 0);  // nothing to show, nothing touched
    ui->HideAllMenus(0);

    LogCapture cap;
    PickMenu& second = MakeMenu("Pick");  // the next level's scene
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    ui->Show("Pick", 0);
    EXPECT_EQ(second.shown, 1);
    Tap(*second.go);
    EXPECT_EQ(second.taps, 1);
}

}  // namespace
