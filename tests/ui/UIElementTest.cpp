// Registration, show and hide of UI elements, delayed visibility and the scene fade, on a UI built in
// code: two root canvases, canvas-group menus, a clip-player element and an element under no canvas.
#include <gtest/gtest.h>

#include "UIModuleFixture.h"
#include "runtime/anim/Animation.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "ui/AnimationSystem.h"
#include "ui/CanvasGroupSetAlphaJob.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

class UIElementTest : public test::UIModuleFixture {
protected:
    // Everything is built under construction and finished last, because the module needs its
    // element list and fade overlay in place when it registers them. The entries cover the awkward
    // cases: a missing handler, two elements of one type, one below a nested canvas and one under
    // no canvas.
    UIElementTest() {
        SceneObject& root = rt.CreateObjectUnderConstruction("UI");
        // The UI has to outlive the scene change in the fade tests, where the objects of the
        // replaced scene are destroyed.
        rt.KeepAlive(root);
        canvasA = &Child(root, "CanvasA");
        canvasA->AddComponent<Canvas>();
        canvasB = &Child(root, "CanvasB");
        canvasB->AddComponent<Canvas>();
        mainMenu = &Child(*canvasA, "MainMenu").AddComponent<CanvasGroup>();
        dialog = &Child(*canvasA, "Dialog").AddComponent<CanvasGroup>();
        // A nested canvas below a root canvas: the root is what counts.
        SceneObject& nested = Child(*canvasB, "Nested");
        nested.AddComponent<Canvas>();
        failed = &Child(nested, "Failed").AddComponent<Animation>();
        // The fixture owns the clip; the Animation receives a Ref made from the raw pointer.
        clip = std::make_unique<AnimationClip>("FailedHide", 0.5f);
        clip->AddTrack("", AnimProperty::LocalScale, {{0, Vec4(1)}, {0.5f, Vec4(0)}});
        failed->AddClip(Ref<AnimationClip>(clip.get()));
        // Otherwise the clip could start by itself when the object is switched on and shrink it to
        // nothing; here only a hide may play it.
        failed->playAutomatically = false;
        failed->useUnscaledTime = true;
        loose = &Child(root, "Loose").AddComponent<CanvasGroup>();
        duplicate = &Child(*canvasB, "OldDialog").AddComponent<CanvasGroup>();
        overlayCanvas = &Child(root, "Fade");
        overlayCanvas->AddComponent<Canvas>().sortingOrder = 100;
        overlay = &overlayCanvas->AddComponent<CanvasGroup>();
        // The overlay's canvas starts switched off, and FadeToScene has to turn it on.
        overlayCanvas->SetActive(false);

        ui = &root.AddComponent<UIModule>();
        // The order matters for the two Dialog entries, as the later one replaces the earlier in
        // lookups by type.
        ui->uiElements = {Element(UIElementType::MainMenu, mainMenu),
                          Element(UIElementType::Dialog, duplicate),
                          Element(UIElementType::TotalCoinsText, nullptr),  // dropped
                          Element(UIElementType::LevelFailedMenu, failed, "", "FailedHide"),
                          Element(UIElementType::Dialog, dialog),  // the later one answers to the type
                          Element(UIElementType::CalloutText, loose)};
        // The overlay has a field of its own and is not part of uiElements, so it does not count
        // among the registered entries.
        ui->fadeOverlay = Element(UIElementType::TotalCoinsText, overlay);
        KestTemplate::UI = ui;
        rt.FinishConstruction(root);
    }

    SceneObject& Child(SceneObject& parent, const char* name) {
        return rt.CreateObjectUnderConstruction(name, &parent.GetTransform());
    }
    // Clip names left empty mean that the element has no clip for that direction. The failed menu,
    // for example, has one for hiding only.
    static UIElement Element(UIElementType type, Component* handler, std::string show = {}, std::string hide = {}) {
        UIElement e;
        e.m_type = type;
        e.m_navigationHandler = handler;
        e.showAnimation = std::move(show);
        e.hideAnimation = std::move(hide);
        return e;
    }

    UIModule* ui = nullptr;
    SceneObject *canvasA = nullptr, *canvasB = nullptr, *overlayCanvas = nullptr;
    CanvasGroup *mainMenu = nullptr, *dialog = nullptr, *loose = nullptr, *duplicate = nullptr, *overlay = nullptr;
    Animation* failed = nullptr;
    std::unique_ptr<AnimationClip> clip;
};

TEST_F(UIElementTest, RegistrationHidesEveryElementUnderACanvasAndSwitchesTheCanvasesOff) {
    EXPECT_EQ(ui->uiElements.size(), 5u);  // the entry without a handler is gone
    // The replaced Dialog is hidden as well, although lookups no longer reach it. With nothing
    // visible below them, both root canvases go off too.
    for (SceneObject* o : {&mainMenu->GetSceneObject(), &dialog->GetSceneObject(), &duplicate->GetSceneObject(),
                           &failed->GetSceneObject(), canvasA, canvasB})
        EXPECT_FALSE(o->ActiveSelf()) << o->Name();
    // Under no canvas: left as authored, not visible, not initialised.
    EXPECT_TRUE(loose->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(ui->IsVisible(UIElementType::CalloutText));
    // The holder stays null because no root canvas was found, so there is no canvas to switch on
    // or off for this element.
    EXPECT_EQ(ui->Find(UIElementType::CalloutText)->canvasHolder, nullptr);
    // Of two elements of one type, the later one answers.
    ui->Show(UIElementType::Dialog, 0, 0, 0);
    EXPECT_TRUE(dialog->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(duplicate->GetSceneObject().ActiveSelf());
    // An unregistered type does nothing.
    ui->Show(UIElementType::ShopMenu, 0, 0, 0);
    EXPECT_FALSE(ui->IsVisible(UIElementType::ShopMenu));
}

TEST_F(UIElementTest, DefaultHideOfACanvasGroupFadesThenSwitchesElementAndCanvasOff) {
    ui->Show(UIElementType::MainMenu, 0, 0, 0);
    EXPECT_TRUE(canvasA->ActiveSelf());
    EXPECT_FLOAT_EQ(mainMenu->alpha, 1);

    ui->Hide(UIElementType::MainMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    // Visibility is the requested state: it turns false as soon as the hide starts, while the
    // object and its canvas stay on until the fade is done.
    EXPECT_FALSE(ui->IsVisible(UIElementType::MainMenu));
    EXPECT_FALSE(mainMenu->blocksRaycasts);  // at once, before the fade
    EXPECT_FLOAT_EQ(mainMenu->alpha, 1);
    rt.time.timeScale = 0;  // transitions count real time
    RunSeconds(0.125f);
    // The default hide of a canvas group takes 0.25 s, so 0.125 s is half-way. The tolerance
    // allows for time advancing in whole frames.
    EXPECT_NEAR(mainMenu->alpha, 0.5f, 0.05f);
    EXPECT_TRUE(mainMenu->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(canvasA->ActiveSelf());
    RunSeconds(0.15f);
    EXPECT_FLOAT_EQ(mainMenu->alpha, 0);
    EXPECT_FALSE(mainMenu->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(canvasA->ActiveSelf());
}

TEST_F(UIElementTest, CanvasStaysOnWhileASiblingIsVisibleAndShowCancelsAPendingSwitchOff) {
    ui->Show(UIElementType::MainMenu, 0, 0, 0);
    ui->Show(UIElementType::Dialog, 0, 0, 0);
    ui->Hide(UIElementType::MainMenu, 0.25f, 0);
    RunSeconds(0.5f);
    EXPECT_FALSE(mainMenu->GetSceneObject().ActiveSelf());
    // The canvas may only go off with its last visible element, and the Dialog is still showing.
    EXPECT_TRUE(canvasA->ActiveSelf());

    ui->Hide(UIElementType::Dialog, 0.25f, 0);
    RunSeconds(0.1f);
    // The hide is 0.1 s into its 0.25 s here. If its switch-off stayed pending, it would turn off
    // the element that has just been shown again.
    ui->Show(UIElementType::Dialog, 0.25f, 0, 0);  // during hiding: restarts the show from 0
    EXPECT_FLOAT_EQ(dialog->alpha, 0);
    // Half a second passes the end of the old hide as well as that of the new show, so a
    // switch-off that was still pending would be seen.
    RunSeconds(0.5f);
    EXPECT_TRUE(dialog->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(canvasA->ActiveSelf());
    EXPECT_FLOAT_EQ(dialog->alpha, 1);
}

TEST_F(UIElementTest, InstantHideOfAnAnimatedElementPlaysNoAnimation) {
    ui->Show(UIElementType::LevelFailedMenu, 0, 0, 0);
    EXPECT_TRUE(failed->GetSceneObject().ActiveSelf());
    ui->Hide(UIElementType::LevelFailedMenu, 0, 0);
    EXPECT_FALSE(failed->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(failed->IsPlaying());
    // The element sits below a nested canvas, yet it is the root, canvasB, that is switched off.
    EXPECT_FALSE(canvasB->ActiveSelf());

    // With the default duration the clip plays at its own length (0.5 s) before the switch-off.
    ui->Show(UIElementType::LevelFailedMenu, 0, 0, 0);
    ui->Hide(UIElementType::LevelFailedMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    // The object is still on at 0.4 s, so the length comes from the clip and not from the 0.25 s
    // fade of canvas groups. At 0.6 s the clip is over.
    RunSeconds(0.4f);
    EXPECT_TRUE(failed->GetSceneObject().ActiveSelf());
    RunSeconds(0.2f);
    EXPECT_FALSE(failed->GetSceneObject().ActiveSelf());
}

TEST_F(UIElementTest, DelayedShowWaitsRealTimeWhileTheGameIsPaused) {
    rt.time.timeScale = 0;
    // The third argument is the delay. Until it has passed the element does not count as visible,
    // which is checked at 0.2 s and again at 0.3 s.
    ui->Show(UIElementType::MainMenu, 0, 0.25f, 0);
    RunSeconds(0.2f);
    EXPECT_FALSE(ui->IsVisible(UIElementType::MainMenu));
    RunSeconds(0.1f);
    EXPECT_TRUE(ui->IsVisible(UIElementType::MainMenu));
}

TEST_F(UIElementTest, AutoHideFiresEvenAfterAnotherShowAndTheShownEventRepeats) {
    std::vector<UIElementType> shown;
    ui->OnUIElementShown.AddListener([&](UIElementType t) { shown.push_back(t); });
    // The last argument hides the element 2 s after this show. The second show at 1 s asks for no
    // auto-hide but does not cancel the first, so by 2.1 s the element is gone.
    ui->Show(UIElementType::Dialog, 0, 0, 2);
    RunSeconds(1);
    ui->Show(UIElementType::Dialog, 0, 0, 0);  // already visible: no transition, but the event again
    EXPECT_EQ(shown.size(), 2u);
    RunSeconds(1.1f);
    EXPECT_FALSE(ui->IsVisible(UIElementType::Dialog));
}

TEST_F(UIElementTest, HideGroupsTouchOnlyTheirTypes) {
    ui->Show(UIElementType::MainMenu, 0, 0, 0);
    // This element was left active at registration but did not count as visible, so it needs a
    // real show before the visibility checks mean anything.
    ui->Show(UIElementType::CalloutText, 0, 0, 0);  // HUD, under no canvas
    ui->HideAllMenus(0);
    EXPECT_FALSE(ui->IsVisible(UIElementType::MainMenu));
    EXPECT_TRUE(ui->IsVisible(UIElementType::CalloutText));
    // Unlike the menu group, this reaches the HUD text too, and it works for an element without a
    // canvas.
    ui->HideAllUIElements(0);
    EXPECT_FALSE(loose->GetSceneObject().ActiveSelf());
}

// FadeToScene with a negative duration behaves as with its absolute value; with 0 the overlay is
// opaque at once and gone at once after the load.
class SceneFadeTest : public UIElementTest, public ::testing::WithParamInterface<float> {};

TEST_P(SceneFadeTest, FadesOutClosesTheLevelLoadsAndFadesIn) {
    const float d = std::fabs(GetParam());
    int closed = 0;
    struct Listener : KestBehaviour {
        int* count = nullptr;
        void OnLevelClosed() override { ++*count; }
    };
    SceneObject& listenerObject = rt.CreateObject("Listener");
    // The listener must survive the load like the UI does; the marker below is deliberately left
    // without this.
    rt.KeepAlive(listenerObject);
    listenerObject.AddComponent<Listener>().count = &closed;
    // The builder reports success without creating anything, so loading scene 0 gives an empty
    // scene.
    rt.SetSceneBuilder([](Runtime&, const std::filesystem::path&, Scene&) { return true; });
    rt.LoadBuildList();
    rt.LoadSceneNow(0);
    SceneObject& marker = rt.CreateObject("Marker");  // belongs to the scene that is replaced

    ui->FadeToScene(0, GetParam());
    if (d == 0) {
        EXPECT_FLOAT_EQ(overlay->alpha, 1);
    }
    EXPECT_TRUE(overlayCanvas->ActiveSelf());
    // The level must not close while the fade-out is still running. The extra 0.04 s below leaves
    // a few frames for the close and the load.
    RunSeconds(d);
    EXPECT_EQ(closed, 0);
    RunSeconds(0.04f);
    EXPECT_EQ(closed, 1);
    // The marker's absence proves that the scene was really replaced and not merely faded over.
    EXPECT_EQ(rt.FindObject("Marker"), nullptr);
    (void)marker;
    // The fade-in takes the same duration again, and then the overlay's canvas goes off.
    RunSeconds(d + 0.04f);
    EXPECT_FALSE(overlayCanvas->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Durations, SceneFadeTest, ::testing::Values(-0.25f, 0.25f, 0.0f));

}  // namespace
