// The authored UI module ("UI/UIModule") driven through taps and frames: the main menu's start button
// and settings pop-up, the level-completed variants and the level-failed countdown.
#include <gtest/gtest.h>

#include "UIMenus.h"
#include "UIModuleFixture.h"
#include "runtime/assets/ResourceStore.h"
#include "services/AdsConfiguration.h"

using namespace kest;
using kest::test::Menu;
using namespace KestTemplateNamespace;

namespace {

// Loads the shipped module before each test and counts the answers its buttons ask for. A
// constructor cannot abort a test with ASSERT, so a failed load leaves ui null and each test
// checks it first.
class UIMenusTest : public test::UIModuleFixture {
protected:
    UIMenusTest() {
        // Captures what loading logs. Any entry, whatever its level, fails the test with its own
        // message.
        LogCapture cap;
        ui = LoadShippedUIModule();
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
        for (const auto& e : cap.Entries()) ADD_FAILURE() << e.message;
        if (!ui) return;
        ads.MediationAppID = "test";
        KestTemplate::Ads->SetConfiguration(&ads);
    }

    // What the level flow does: answer taps, count them.
    void InstallCallbacks(bool accept) {
        // The comma counts the tap first and then returns the answer, so refused taps are counted
        // too. Calling this method again replaces the answer but keeps the counters.
        ui->StartLevelButtonClicked = [this, accept] { return ++starts, accept; };
        ui->NextLevelButtonClicked = [this] { return ++nexts, true; };
        ui->RestartLevelButtonClicked = [this] { return ++restarts, true; };
        ui->SkipLevelButtonClicked = [] { return true; };
    }

    UIModule* ui = nullptr;
    AdsConfiguration ads;
    int starts = 0, nexts = 0, restarts = 0;
};

TEST_F(UIMenusTest, EveryElementStartsHiddenAndTheOverlayIsLeftAsAuthored) {
    ASSERT_NE(ui, nullptr);
    for (auto group : {std::vector<UIElementType>(UIElement::UI_HUD_ELEMENTS.begin(), UIElement::UI_HUD_ELEMENTS.end()),
                       std::vector<UIElementType>(UIElement::UI_MENUS.begin(), UIElement::UI_MENUS.end())})
        for (UIElementType t : group) EXPECT_FALSE(ui->IsVisible(t)) << static_cast<int>(t);
    EXPECT_FALSE(ui->fadeOverlay.IsVisible());
    // The HUD widgets, the menus, the shop and gallery menus, the bonus reward menu and the next-unlock
    // panel.
    EXPECT_EQ(ui->uiElements.size(), 17u);
    // The count alone would not show which elements are registered, so these four are looked up by
    // type.
    EXPECT_NE(ui->Find(UIElementType::ShopMenu), nullptr);
    EXPECT_NE(ui->Find(UIElementType::GalleryMenu), nullptr);
    EXPECT_NE(ui->Find(UIElementType::BonusLevelRewardMenu), nullptr);
    EXPECT_NE(ui->Find(UIElementType::NextUnlockPanel), nullptr);
}

template <typename M>
bool Is(const UIMenu* menu) {
    return dynamic_cast<const M*>(menu) != nullptr;
}

// Show and Hide reach a menu only through the behaviour beside its element: a menu file without it
// would show a menu whose buttons do nothing.
TEST_F(UIMenusTest, EveryShippedMenuHasItsBehaviourBesideItsElement) {
    ASSERT_NE(ui, nullptr);
    struct Case {
        UIElementType type;
        bool (*is)(const UIMenu*);
    };
    const Case cases[] = {
        {UIElementType::MainMenu, &Is<MainMenuUI>},
        {UIElementType::ShopMenu, &Is<ShopMenuUI>},
        {UIElementType::GalleryMenu, &Is<GalleryMenuUI>},
        {UIElementType::LevelFailedMenu, &Is<LevelFailedMenuUI>},
        {UIElementType::LevelCompletedMenu, &Is<LevelCompletedMenuUI>},
        {UIElementType::BonusLevelRewardMenu, &Is<BonusLevelRewardMenuUI>},
        {UIElementType::NextUnlockPanel, &Is<NextUnlockPanelUI>},
        {UIElementType::Dialog, &Is<DialogUI>},
        {UIElementType::TopRestartButton, &Is<TopBarButtonUI>},
        {UIElementType::TopSkipLevelButton, &Is<TopBarButtonUI>},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.is(ui->MenuOf(c.type))) << static_cast<int>(c.type);
    EXPECT_EQ(ui->MenuOf(UIElementType::TotalCoinsText), nullptr) << "a HUD widget has no menu";
}

TEST_F(UIMenusTest, AStartTapIsCountedOnceAndARefusedOneLeavesTheButtonsUsable) {
    ASSERT_NE(ui, nullptr);
    ui->Show(UIElementType::MainMenu, 0, 0, 0);
    InstallCallbacks(false);
    Tap(*Menu<MainMenuUI>(*ui).startLevelButton);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(Menu<MainMenuUI>(*ui).startLevelButton->interactable);
    EXPECT_EQ(ClicksPlaying(), (std::array<int, 3>{0, 0, 0}));

    InstallCallbacks(true);
    Tap(*Menu<MainMenuUI>(*ui).startLevelButton);
    Tap(*Menu<MainMenuUI>(*ui).startLevelButton);
    EXPECT_EQ(starts, 2);
    EXPECT_FALSE(Menu<MainMenuUI>(*ui).startLevelButton->interactable);
    EXPECT_EQ(ClicksPlaying(), (std::array<int, 3>{0, 1, 0}));

    // The main menu's show makes it usable again.
    ui->Hide(UIElementType::MainMenu, 0, 0);
    ui->Show(UIElementType::MainMenu, 0, 0, 0);
    EXPECT_TRUE(Menu<MainMenuUI>(*ui).startLevelButton->interactable);
}

TEST_F(UIMenusTest, ShowingTheMainMenuClosesAnOpenSettingsPopUpAtOnce) {
    ASSERT_NE(ui, nullptr);
    ui->Show(UIElementType::MainMenu, 0, 0, 0);
    rt.Step();
    Tap(*Menu<MainMenuUI>(*ui).settingsButton);
    RunSeconds(0.4f);
    EXPECT_TRUE(Menu<MainMenuUI>(*ui).settingsPanelVisible);
    EXPECT_FLOAT_EQ(Menu<MainMenuUI>(*ui).settingsPanel->GetTransform().LocalScale().x, 1);

    Tap(*Menu<MainMenuUI>(*ui).settingsVibrationButton);
    EXPECT_FALSE(Haptics::Current()->VibrationEnabled());
    EXPECT_EQ(Menu<MainMenuUI>(*ui).settingsVibrationButton->GetSceneObject().GetComponent<Image>()->color,
              UIModule::ToggleColor(false));
    EXPECT_EQ(ClicksPlaying()[2], 1);  // switching vibration off clicks negative

    ui->Show(UIElementType::MainMenu, 0, 0, 0);  // already visible: only the hook runs
    EXPECT_FALSE(Menu<MainMenuUI>(*ui).settingsPanelVisible);
    EXPECT_FLOAT_EQ(Menu<MainMenuUI>(*ui).settingsPanel->GetTransform().LocalScale().x, 0);
}

class UIMenusVibrationSwitchTest : public test::UIModuleFixture,
                                   public ::testing::WithParamInterface<HapticsMotor> {};

TEST_P(UIMenusVibrationSwitchTest, TheSwitchHidesOnlyWhereTheDeviceIsKnownNotToVibrate) {
    Haptics::Current()->SetMotor(GetParam());
    UIModule* ui = LoadShippedUIModule();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Menu<MainMenuUI>(*ui).settingsVibrationButton->GetSceneObject().ActiveSelf(),
              GetParam() != HapticsMotor::Absent);
    EXPECT_TRUE(Menu<MainMenuUI>(*ui).settingsSoundButton->GetSceneObject().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Motors, UIMenusVibrationSwitchTest,
                         ::testing::Values(HapticsMotor::Unreported, HapticsMotor::Present,
                                           HapticsMotor::Absent));

// The top bar's skip locks both buttons for 2 s of real time; the wait runs on the UI module, so it
// ends even when the bar is hidden meanwhile (the level ended). A restart locks them until the next show.
TEST_F(UIMenusTest, TheTopBarsSkipLocksBothButtonsForTwoSecondsEvenWhenTheBarHides) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->Show(UIElementType::TopRestartButton, 0, 0, 0);
    ui->Show(UIElementType::TopSkipLevelButton, 0, 0, 0);
    Button& restart = *Menu<TopBarButtonUI>(*ui).button;
    Button& skip = *ui->MenuOf<TopBarButtonUI>(UIElementType::TopSkipLevelButton)->button;
    ASSERT_NE(&restart, &skip);
    Tap(skip);
    EXPECT_FALSE(restart.interactable);
    EXPECT_FALSE(skip.interactable);
    EXPECT_EQ(ClicksPlaying(), (std::array<int, 3>{0, 1, 0}));
    ui->HideAllHUDElements(0);
    RunSeconds(1.9f);
    EXPECT_FALSE(skip.interactable);
    RunSeconds(0.2f);
    EXPECT_TRUE(restart.interactable);
    EXPECT_TRUE(skip.interactable);

    ui->Show(UIElementType::TopRestartButton, 0, 0, 0);
    Tap(restart);
    EXPECT_EQ(restarts, 1);
    RunSeconds(2.5f);
    EXPECT_FALSE(restart.interactable) << "only the skip brings the bar back by itself";
    EXPECT_FALSE(skip.interactable);
    ui->Show(UIElementType::TopRestartButton, 0, 0, 0);
    EXPECT_TRUE(restart.interactable) << "its show makes it usable";
}

TEST_F(UIMenusTest, DirectFadeOutAsksForTheNextLevelInsideShow) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->SetLevelCompleteMenuType(UIModule::LevelCompleteMenu::DirectFadeOut);
    ui->Show(UIElementType::LevelCompletedMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0, 0);
    // Checked without running a frame: the request has to come from within Show, even with a
    // non-zero toggle duration.
    EXPECT_EQ(nexts, 1);
}

TEST_F(UIMenusTest, ShowTextThenFadeOutWaitsOneSecondAndShowButtonsWaitsForATap) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->SetLevelCompleteMenuType(UIModule::LevelCompleteMenu::ShowTextThenFadeOut);
    EXPECT_FALSE(
        Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton->GetSceneObject().ActiveSelf());
    ui->Show(UIElementType::LevelCompletedMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0, 0);
    RunSeconds(0.9f);
    EXPECT_EQ(nexts, 0);
    RunSeconds(0.2f);
    EXPECT_EQ(nexts, 1);

    ui->Hide(UIElementType::LevelCompletedMenu, 0, 0);
    ui->SetLevelCompleteMenuType(UIModule::LevelCompleteMenu::ShowButtons);
    ui->Show(UIElementType::LevelCompletedMenu, 0, 0, 0);
    RunSeconds(2);
    EXPECT_EQ(nexts, 1);
    Tap(*Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton);
    Tap(*Menu<LevelCompletedMenuUI>(*ui).levelCompletedRestartButton);  // the accepted next disabled it
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(restarts, 0);
}

TEST_F(UIMenusTest, TheAllowSkipCountdownTakesFiveRealSecondsAfterTheAppearAnimation) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::AllowSkip);
    rt.time.timeScale = 0;
    ui->Show(UIElementType::LevelFailedMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0, 0);
    const float appear =
        Menu<LevelFailedMenuUI>(*ui).levelFailedAllowSkipModeAnim->GetCurrentAnimatorStateInfo(0).length;
    EXPECT_GT(appear, 0.1f);
    RunSeconds(appear + 2.5f);
    EXPECT_NEAR(Menu<LevelFailedMenuUI>(*ui).levelFailedCountdown->FillAmount(), 0.5f, 0.02f);
    EXPECT_EQ(nexts, 0);
    RunSeconds(2.4f);
    EXPECT_EQ(nexts, 0);
    RunSeconds(0.2f);
    EXPECT_EQ(nexts, 1);  // the countdown pressed continue
    EXPECT_FLOAT_EQ(Menu<LevelFailedMenuUI>(*ui).levelFailedCountdown->FillAmount(), 0);
    EXPECT_FALSE(Menu<LevelFailedMenuUI>(*ui).levelFailedContinueButton->interactable);
}

TEST_F(UIMenusTest, TheCountdownPressesContinueOneFrameAfterTheRingEmpties) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::AllowSkip);
    ui->Show(UIElementType::LevelFailedMenu, 0, 0, 0);
    int frames = 0;
    while (Menu<LevelFailedMenuUI>(*ui).levelFailedCountdown->FillAmount() > 0 && frames++ < 2000) rt.Step();
    ASSERT_FLOAT_EQ(Menu<LevelFailedMenuUI>(*ui).levelFailedCountdown->FillAmount(), 0);
    EXPECT_EQ(nexts, 0);  // the frame that empties the ring shows it empty
    rt.Step();
    EXPECT_EQ(nexts, 1);
}

TEST_F(UIMenusTest, TheFailedMenuButtonsIgnoreTapsUntilTheirFadeMakesThemReadable) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::AllowSkip);
    ui->Show(UIElementType::LevelFailedMenu, 0, 0, 0);
    rt.Step();
    rt.Step();
    // Early in the appear clip both guards read a transparent colour: the continue label's and the
    // rewarded retry image's.
    const Text* label =
        Menu<LevelFailedMenuUI>(*ui).levelFailedContinueButton->GetSceneObject().GetComponent<Text>();
    const Image* retry =
        Menu<LevelFailedMenuUI>(*ui).levelFailedRestartButtonRewarded->GetSceneObject().GetComponent<Image>();
    ASSERT_TRUE(label && retry);
    EXPECT_LE(label->color.a, 0.1f);
    EXPECT_LE(retry->color.a, 0.1f);
    Menu<LevelFailedMenuUI>(*ui).levelFailedContinueButton->onClick.Invoke();
    EXPECT_EQ(nexts, 0);
    EXPECT_TRUE(Menu<LevelFailedMenuUI>(*ui).levelFailedContinueButton->interactable);

    RunSeconds(0.6f);  // the clip has ended
    EXPECT_FLOAT_EQ(label->color.a, 1);
    EXPECT_FLOAT_EQ(retry->color.a, 1);
    Menu<LevelFailedMenuUI>(*ui).levelFailedContinueButton->onClick.Invoke();
    EXPECT_EQ(nexts, 1);
}

TEST_F(UIMenusTest, HidingTheFailedMenuStopsTheCountdown) {
    ASSERT_NE(ui, nullptr);
    InstallCallbacks(true);
    ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::AllowSkip);
    ui->Show(UIElementType::LevelFailedMenu, 0, 0, 0);
    // The appear clip is over within about 0.6 seconds, so the menu is hidden while the countdown
    // is already running.
    RunSeconds(1);
    ui->Hide(UIElementType::LevelFailedMenu, 0, 0);
    // Together with the first second this is longer than the clip and the five-second countdown,
    // so a countdown that was still running would have asked for the next level by now.
    RunSeconds(6);
    EXPECT_EQ(nexts, 0);
}

TEST_F(UIMenusTest, TheDialogRunsTheChosenActionOnceAndForgetsBoth) {
    ASSERT_NE(ui, nullptr);
    int yes = 0, no = 0;
    ui->ShowDialog("Quit?", [&] { ++yes; }, [&] { ++no; }, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION);
    RunSeconds(0.4f);
    EXPECT_EQ(Menu<DialogUI>(*ui).dialogLabel->GetText(), "Quit?");
    Tap(*Menu<DialogUI>(*ui).dialogYesButton);
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(ui->IsVisible(UIElementType::Dialog));
    Tap(*Menu<DialogUI>(*ui).dialogNoButton);  // hidden: no answer
    EXPECT_EQ(no, 0);
}

}  // namespace

// The settings button shows a gear drawn as a sprite (the UI font has no gear glyph, so a label would
// draw its '?' fallback), and no label at all.
TEST_F(UIMenusTest, SettingsButtonShowsTheGearSprite) {
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(Menu<MainMenuUI>(*ui).settingsButton);
    SceneObject* button = &Menu<MainMenuUI>(*ui).settingsButton->GetSceneObject();
    EXPECT_EQ(button->GetComponentInChildren<Text>(true), nullptr);
    std::vector<Image*> images;
    button->GetComponentsInChildren(images, true);
    const Sprite* gear = rt.Resources().Load<Sprite>("sprites/ui/gear");
    ASSERT_NE(gear, nullptr);
    ASSERT_NE(gear->GetTexture().Get(), nullptr);
    EXPECT_GT(gear->GetTexture()->Width(), 0);
    EXPECT_TRUE(std::any_of(images.begin(), images.end(), [&](Image* i) { return i->sprite.Get() == gear; }));
}
