// The shipped game's rewarding level flow, headless and through pointer events: a won level shows the
// next-unlock panel beside the level-completed menu and the next button waits for its step; the
// gallery's bonus level (level 10) shows the bonus reward menu first; the plain flow shows neither.
// And one whole run with the house ad provider (`--ads house:fill=1`): a lost level,
// the rewarded retry, the win of the bonus level and its multiplied reward, with the coins in the
// shop's save file and the analytics log agreeing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "WholeGame.h"
#include "gallery/GalleryModule.h"
#include "games/paint/GameTypes.h"
#include "persistence/SaveCodec.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"
#include "services/AdsModule.h"
#include "services/HouseAdProvider.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

class LevelEndPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt, LevelFlowMode::Rewards));  // --flow rewards
        rt.Step();
        ASSERT_TRUE(KestTemplate::UI && KestTemplate::Gallery && KestTemplate::Shop);
    }
    UIModule& UI() { return *KestTemplate::UI; }
    // The game scene again with `levelID` active, its controller set to the plain flow or the
    // rewarding one.
    void LoadLevel(const std::string& levelID, bool plainLevelFlow) {
        KestTemplate::Gallery->SetActiveLevel(levelID);
        ASSERT_TRUE(rt.LoadSceneNow(0));
        ASSERT_NE(GameManager::Instance(), nullptr);
        GameManager::Instance()->levelFlow = plainLevelFlow ? LevelFlowMode::Plain : LevelFlowMode::Rewards;
        rt.RunFrames(30);
    }
    void Tap(const Component& c, int framesAfter = 2) { test::TapCentre(rt, c, framesAfter); }
    // Start from the main menu, then the win as the paint game reports it (the menu a second later).
    void StartAndWin() {
        Tap(*UI().startLevelButton);
        ASSERT_TRUE(GameManager::Instance()->IsGamePlaying());
        GameManager::Instance()->CompleteLevel(1);
        rt.RunFrames(65);
    }
    std::vector<std::string> LevelEvents() {
        std::vector<std::string> ids;
        for (const AnalyticsRecord& r : AnalyticsService::For(rt).Recent())
            if (r.id.rfind("LEVEL_", 0) == 0) ids.push_back(r.id);
        return ids;
    }

    Engine rt;
};

TEST_F(LevelEndPanelsTest, AWinShowsTheNextUnlockStepAndNextWaitsForIt) {
    const int played = KestTemplate::Gallery->TotalPlayedLevelCount();
    StartAndWin();
    EXPECT_TRUE(UI().IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_TRUE(UI().IsVisible(UIElementType::NextUnlockPanel));
    EXPECT_EQ(KestTemplate::Shop->GetSaveData().nextFreeUnlockProgress, 1);
    ASSERT_TRUE(UI().levelCompletedNextLevelButton->GetSceneObject().ActiveInHierarchy());
    EXPECT_FALSE(UI().levelCompletedNextLevelButton->interactable) << "held while the step runs";
    rt.RunFrames(60 * 3);
    EXPECT_TRUE(UI().levelCompletedNextLevelButton->interactable);
    rt.RunFrames(60 * 2);
    EXPECT_EQ(KestTemplate::Gallery->TotalPlayedLevelCount(), played)
        << "the rewarding flow waits for the tap";

    const Ref<GameManager> won(GameManager::Instance());
    Tap(*UI().levelCompletedNextLevelButton, 60);
    EXPECT_EQ(KestTemplate::Gallery->TotalPlayedLevelCount(), played + 1);
    EXPECT_FALSE(won);
    EXPECT_TRUE(UI().IsVisible(UIElementType::MainMenu));
    EXPECT_FALSE(UI().IsVisible(UIElementType::NextUnlockPanel));
    EXPECT_EQ(KestTemplate::Shop->GetSaveData().nextFreeUnlockProgress, 1) << "one step per won level";
}

// The bonus level leads through the bonus reward menu in the rewarding flow; the plain flow shows
// the level-completed menu straight away and no panel.
TEST_F(LevelEndPanelsTest, TheBonusLevelsWinGoesThroughTheBonusMenuUnlessTheFlowIsPlain) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain flow" : "rewarding flow");
        LoadLevel("level-10", plain);
        ASSERT_TRUE(KestTemplate::Gallery->PlayingBonusLevel());
        const int64_t coins = KestTemplate::Shop->Coins();
        const int progress = KestTemplate::Shop->GetSaveData().nextFreeUnlockProgress;
        StartAndWin();
        EXPECT_EQ(UI().IsVisible(UIElementType::BonusLevelRewardMenu), !plain);
        EXPECT_EQ(UI().IsVisible(UIElementType::LevelCompletedMenu), plain);
        EXPECT_FALSE(UI().IsVisible(UIElementType::NextUnlockPanel));
        if (plain) {
            EXPECT_EQ(KestTemplate::Shop->GetSaveData().nextFreeUnlockProgress, progress);
            continue;
        }
        EXPECT_TRUE(UI().bonusLevelRewardV1->ActiveSelf()) << "the stick variant";
        rt.RunFrames(95);  // the continue button's lock
        Tap(*UI().bonusLevelRewardV1ContinueButton, 30);
        EXPECT_FALSE(UI().IsVisible(UIElementType::BonusLevelRewardMenu));
        EXPECT_TRUE(UI().IsVisible(UIElementType::LevelCompletedMenu));
        EXPECT_TRUE(UI().IsVisible(UIElementType::NextUnlockPanel));
        EXPECT_EQ(KestTemplate::Shop->GetSaveData().nextFreeUnlockProgress, progress + 1);
        EXPECT_EQ(KestTemplate::Shop->Coins(), coins) << "continuing pays nothing";
    }
}

TEST_F(LevelEndPanelsTest, HouseAdsLoseRetryWinTheBonusLevelAndTakeTheMultiplier) {
    InstallAdProvider("house:fill=1,seconds=1,banner=off");
    auto& house = static_cast<HouseAdProvider&>(KestTemplate::Ads->Provider());
    LoadLevel("level-10", false);
    UIModule& ui = UI();
    ShopModule& shop = *KestTemplate::Shop;
    const int64_t startCoins = shop.Coins();

    // Lost, with the countdown menu; the loss's interstitial card is closed first.
    Tap(*ui.startLevelButton);
    ui.SetLevelFailedMenuType(UIModule::LevelFailedMenu::AllowSkip);
    GameManager::Instance()->FailLevel(0);
    rt.RunFrames(70);
    ASSERT_TRUE(ui.IsVisible(UIElementType::LevelFailedMenu));
    ASSERT_NE(house.Card(), nullptr);
    Tap(*house.Card()->closeButton);

    // The rewarded retry, watched to the end, reloads the same level.
    Tap(*ui.levelFailedRestartButtonRewarded);
    ASSERT_NE(house.Card(), nullptr);
    rt.RunFrames(70);
    ASSERT_TRUE(house.Card()->CountdownOver());
    Tap(*house.Card()->closeButton, 60);
    ASSERT_TRUE(KestTemplate::Gallery->PlayingBonusLevel());
    EXPECT_TRUE(ui.IsVisible(UIElementType::MainMenu));

    // Won: the retry's reward skipped this interstitial, so the bonus menu is on top.
    StartAndWin();
    EXPECT_EQ(house.Card(), nullptr);
    ASSERT_TRUE(ui.IsVisible(UIElementType::BonusLevelRewardMenu));
    Tap(*ui.bonusLevelRewardV1AdButton);
    ASSERT_NE(house.Card(), nullptr) << "the stick's ad button asks for a rewarded ad";
    EXPECT_FALSE(ui.bonusLevelRewardBarStick->Enabled());
    const float angle = ui.bonusLevelRewardBarStick->GetTransform().LocalEulerAngles().z;
    const int multiplier = UIModule::RotatingStickMultiplier(ui.bonusLevelRewardBarStickAngles, angle);
    ASSERT_GE(multiplier, 2);
    rt.RunFrames(70);
    EXPECT_EQ(shop.Coins(), startCoins) << "nothing before the ad has been watched";
    Tap(*house.Card()->closeButton, 5);
    const int64_t reward = static_cast<int64_t>(multiplier) * ui.BonusLevelRewardAmount();
    EXPECT_EQ(shop.Coins(), startCoins + reward) << "stick at " << angle << " degrees";
    EXPECT_TRUE(KestTemplate::Ads->IsSkippingNextInterstitialAd());
    rt.RunFrames(60 * 2);  // the coins land, the level-completed menu replaces the bonus menu
    EXPECT_EQ(ui.DisplayedTotalCoins(), shop.Coins());
    EXPECT_TRUE(ui.IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_TRUE(ui.IsVisible(UIElementType::NextUnlockPanel));

    // The save file and the analytics log tell the same story.
    std::ifstream file(Runtime::Current().DataDir() / "configuration.dat", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const auto saved = DecodeShop(bytes);
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved.record->coins, startCoins + reward);
    EXPECT_EQ(LevelEvents(), (std::vector<std::string>{"LEVEL_1_STARTED", "LEVEL_1_FAILED", "LEVEL_1_STARTED",
                                                       "LEVEL_1_COMPLETED"}));
}

}  // namespace
