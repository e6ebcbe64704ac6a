// The rewarded retry of the shipped game played for real with the house ad provider
// (`--ads house:fill=1`), headless and through pointer events: a lost level's countdown menu, the
// retry tap, the ad card counting down, its close button, and the reward that restarts the level and
// skips the next interstitial. Closing the card early restarts nothing. The loss itself shows an
// interstitial card first, which the player closes.
#include <gtest/gtest.h>

#include <algorithm>

#include "WholeGame.h"
#include "games/paint/GameTypes.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"
#include "services/AdsModule.h"
#include "services/HouseAdProvider.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

class HouseAdsFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
        InstallAdProvider("house:fill=1,seconds=1,banner=off");
        rt.Step();
        ASSERT_TRUE(KestTemplate::UI && KestTemplate::Ads);
    }
    void Tap(const Component& c, int framesAfter = 2) { test::TapCentre(rt, c, framesAfter); }
    // Starts the level from the main menu and loses it with the countdown menu.
    void LoseALevel() {
        UIModule& ui = *KestTemplate::UI;
        Tap(*ui.startLevelButton);
        ASSERT_TRUE(GameManager::Instance()->IsGamePlaying());
        ui.SetLevelFailedMenuType(UIModule::LevelFailedMenu::AllowSkip);
        GameManager::Instance()->FailLevel(0);
        rt.RunFrames(70);  // the menu fades in behind the interstitial the loss asked for
        ASSERT_TRUE(ui.IsVisible(UIElementType::LevelFailedMenu));
        ASSERT_NE(House().Card(), nullptr) << "a lost level shows an interstitial (fill 1)";
        ASSERT_TRUE(House().Card()->CountdownOver());
        Tap(*House().Card()->closeButton);
        ASSERT_EQ(House().Card(), nullptr);
    }
    HouseAdProvider& House() { return static_cast<HouseAdProvider&>(KestTemplate::Ads->Provider()); }
    bool Logged(const std::string& id) {
        const auto& recent = AnalyticsService::For(rt).Recent();
        return std::any_of(recent.begin(), recent.end(), [&](const AnalyticsRecord& r) { return r.id == id; });
    }

    Engine rt;
};

TEST_F(HouseAdsFlowTest, AWatchedRewardedRetryRestartsTheLostLevel) {
    LoseALevel();
    UIModule& ui = *KestTemplate::UI;
    const Ref<GameManager> lost(GameManager::Instance());
    EXPECT_TRUE(Logged("LEVEL_1_FAILED"));

    Tap(*ui.levelFailedRestartButtonRewarded);
    ASSERT_NE(House().Card(), nullptr) << "the retry asks the house provider for its card";
    rt.RunFrames(30);
    EXPECT_FALSE(House().Card()->CountdownOver());
    EXPECT_TRUE(lost) << "nothing restarts while the ad plays";
    rt.RunFrames(40);
    ASSERT_TRUE(House().Card()->CountdownOver());
    Tap(*House().Card()->closeButton, 60);  // the reward arrives, the scene fades and reloads

    EXPECT_EQ(House().Card(), nullptr);
    EXPECT_FALSE(lost) << "the level's scene was reloaded";
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_TRUE(KestTemplate::Ads->IsSkippingNextInterstitialAd());
    EXPECT_FALSE(KestTemplate::Ads->HasRewardedAdCallback());
}

TEST_F(HouseAdsFlowTest, ARewardedRetryClosedEarlyRestartsNothing) {
    LoseALevel();
    UIModule& ui = *KestTemplate::UI;
    const Ref<GameManager> lost(GameManager::Instance());
    Tap(*ui.levelFailedRestartButtonRewarded);
    ASSERT_NE(House().Card(), nullptr);
    Tap(*House().Card()->skipButton, 60);
    EXPECT_EQ(House().Card(), nullptr);
    EXPECT_TRUE(lost);
    EXPECT_TRUE(ui.IsVisible(UIElementType::LevelFailedMenu));
    EXPECT_FALSE(KestTemplate::Ads->IsSkippingNextInterstitialAd());
    EXPECT_TRUE(ui.levelFailedContinueButton->interactable) << "the player can still continue";
}

}  // namespace

namespace {

// The top banner (`--ads house:banner=on`) pushes the main menu's top bar (the coin pill and the
// settings button) below it, as the HUD's is; the bottom buttons stay where they are.
TEST(HouseAdsBanner, TheMainMenusTopBarMovesBelowTheTopBanner) {
    Engine rt;
    ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
    InstallAdProvider("house:banner=on,height=150");
    rt.RunFrames(30);
    UIModule& ui = *KestTemplate::UI;
    ASSERT_TRUE(KestTemplate::Ads->BannerAdVisible());
    ASSERT_FALSE(KestTemplate::Ads->BannerAdAtBottom());
    UIEventSystem::Current()->UpdateLayout();
    const float bannerBottom = static_cast<float>(rt.screen.height) - KestTemplate::Ads->BannerAdHeightInPixels();
    const Rect coins = ui.mainMenuCoinsText->GetRectTransform().ScreenRect();
    const Rect settings = ui.settingsButton->GetRectTransform().ScreenRect();
    EXPECT_LE(coins.y + coins.height, bannerBottom);
    EXPECT_LE(settings.y + settings.height, bannerBottom);
    EXPECT_GT(coins.y + coins.height, bannerBottom - 0.2f * rt.screen.height) << "just below it, not far down";
    const Rect shop = ui.shopButton->GetRectTransform().ScreenRect();
    EXPECT_LT(shop.y, 0.1f * rt.screen.height) << "the bottom row stays at the bottom";
}

}  // namespace
