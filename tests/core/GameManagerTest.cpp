// The level flow controller on the shipped template modules, without any game: start, complete,
// fail, skip, the coins of a finished level, the haptics, and finish reports after the first.
#include "root/GameManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "TemplateRoot.h"
#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryModule.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/services/Haptics.h"
#include "services/AudioModule.h"
#include "shop/ShopModule.h"
#include "ui/SpawnedCoin.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace kest::test;
using KestTemplateNamespace::GalleryConfiguration;
using KestTemplateNamespace::ShopModule;
using KestTemplateNamespace::SpawnedCoin;
using KestTemplateNamespace::UIElementType;
using KestTemplateNamespace::UIModule;

namespace {

class GameManagerTest : public TemplateRoot {
protected:
    void SetUp() override {
        TemplateRoot::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(KestTemplate::UI);
        gm = &rt->CreateObject("GameManager").AddComponent<GameManager>();
        Author(*gm);
        gm->GameStartedEvent.AddListener([this] { ++started; });
        gm->GameOverEvent.AddListener([this](bool success) { overs.push_back(success); });
        rt->Step();
        Haptics::Current()->ClearPlayed();
    }
    // What a game's scene would author on the controller before its first frame.
    virtual void Author(GameManager&) {}
    std::vector<HapticKind> HapticKinds() const {
        std::vector<HapticKind> kinds;
        for (const HapticEvent& e : Haptics::Current()->Played()) kinds.push_back(e.kind);
        return kinds;
    }
    UIModule& UI() const { return *KestTemplate::UI.Get(); }

    GameManager* gm = nullptr;
    int started = 0;
    std::vector<bool> overs;
};

TEST_F(GameManagerTest, StartShowsTheLevelNumberAndRaisesTheEventOnce) {
    EXPECT_TRUE(UI().IsVisible(UIElementType::MainMenu));
    EXPECT_FALSE(gm->IsGamePlaying());
    gm->StartLevel();
    Seconds(0.5f);
    EXPECT_TRUE(gm->IsGamePlaying());
    EXPECT_EQ(CountOf("LEVEL_1_STARTED"), 1u);
    EXPECT_EQ(HapticKinds(), std::vector<HapticKind>{HapticKind::Selection});
    EXPECT_FALSE(UI().IsVisible(UIElementType::MainMenu));
    EXPECT_TRUE(UI().IsVisible(UIElementType::TopCurrentLevelText));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(overs.empty());
}

// Complete and fail differ in the event, the haptic, the menu and the celebration; in both only the
// first report of a level counts, whatever kind the later ones are.
TEST_F(GameManagerTest, FirstFinishCountsAndLaterReportsAreIgnored) {
    struct Case {
        bool success;
        const char* event;
        HapticKind haptic;
        UIElementType menu;
    };
    const Case cases[] = {
        {true, "LEVEL_1_COMPLETED", HapticKind::Success, UIElementType::LevelCompletedMenu},
        {false, "LEVEL_1_FAILED", HapticKind::Failure, UIElementType::LevelFailedMenu},
    };
    SceneObject* celebration = UI().celebrationParticlesRoot.Get();
    ASSERT_NE(celebration, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        UI().ClearCelebrationParticles();
        UI().HideAllMenus(0);
        overs.clear();
        gm->StartLevel();
        const int interstitials = ads->interstitialRequests;
        const size_t records = AnalyticsIds().size();
        Haptics::Current()->ClearPlayed();

        if (c.success)
            gm->CompleteLevel();
        else
            gm->FailLevel();
        // A winner reported on every frame, of either kind, and through the lifecycle callback.
        for (int i = 0; i < 5; ++i) {
            gm->CompleteLevel(0);
            gm->FailLevel(1);
            gm->OnLevelFinished(!c.success);
            rt->Step();
        }
        Seconds(0.5f);
        EXPECT_FALSE(gm->IsGamePlaying());
        EXPECT_EQ(AnalyticsIds().size(), records + 1);
        EXPECT_EQ(CountOf(c.event), 1u);
        EXPECT_EQ(ads->interstitialRequests, interstitials + 1);
        EXPECT_EQ(HapticKinds(), std::vector<HapticKind>{c.haptic});
        EXPECT_EQ(overs, std::vector<bool>{c.success});
        EXPECT_TRUE(UI().IsVisible(c.menu));
        EXPECT_EQ(celebration->ActiveSelf(), c.success);
    }
}

// A second controller while the first lives: its creation still hides every UI element, then it
// removes itself; the first stays the instance and keeps the menu's callbacks.
TEST_F(GameManagerTest, ADuplicateHidesTheUIAndRemovesItself) {
    ASSERT_TRUE(UI().IsVisible(UIElementType::MainMenu));
    const Ref<GameManager> second(&rt->CreateObject("Second").AddComponent<GameManager>());
    EXPECT_FALSE(UI().IsVisible(UIElementType::MainMenu)) << "hidden at the duplicate's creation";
    EXPECT_EQ(GameManager::Instance(), gm);
    rt->Step();
    EXPECT_FALSE(second);
    ASSERT_TRUE(UI().StartLevelButtonClicked);
    EXPECT_TRUE(UI().StartLevelButtonClicked());
    EXPECT_TRUE(gm->IsGamePlaying());
}

TEST_F(GameManagerTest, FinishBeforeTheStartDoesNothing) {
    gm->CompleteLevel();
    gm->FailLevel();
    Seconds(0.5f);
    EXPECT_EQ(CountOf("LEVEL_1_COMPLETED") + CountOf("LEVEL_1_FAILED"), 0u);
    EXPECT_EQ(ads->interstitialRequests, 0);
    EXPECT_TRUE(HapticKinds().empty());
    EXPECT_TRUE(overs.empty());
    EXPECT_FALSE(UI().IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_FALSE(UI().IsVisible(UIElementType::LevelFailedMenu));
}

// The skip is named after the active level's index, the completion its reward brings after the
// played count: on a first run LEVEL_0_SKIPPED, then LEVEL_1_COMPLETED. No reward, no completion.
TEST_F(GameManagerTest, SkipCompletesOnlyWhenTheRewardComes) {
    gm->StartLevel();
    EXPECT_TRUE(gm->SkipLevelClickEvent());
    Seconds(0.5f);
    EXPECT_EQ(CountOf("LEVEL_0_SKIPPED"), 1u);
    EXPECT_TRUE(gm->IsGamePlaying());
    EXPECT_TRUE(overs.empty());
    ads->Reward();
    rt->Step();
    EXPECT_FALSE(gm->IsGamePlaying());
    EXPECT_EQ(overs, std::vector<bool>{true});
    const std::vector<std::string> ids = AnalyticsIds();
    const auto skipped = std::find(ids.begin(), ids.end(), "LEVEL_0_SKIPPED");
    const auto completed = std::find(ids.begin(), ids.end(), "LEVEL_1_COMPLETED");
    ASSERT_NE(completed, ids.end());
    EXPECT_LT(skipped, completed);
}

// The coins drawn once go both to the shop (saved) and, split in ten shares with the remainder on the
// last icon, to the flying coins; every draw lies in 50..149.
TEST_F(GameManagerTest, IncrementCoinSharesOneDrawBetweenTheShopAndTenIcons) {
    ShopModule& shop = *KestTemplate::Shop.Get();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int64_t before = shop.Coins();
        gm->IncrementCoin({300, 500, 0});
        const int64_t gained = shop.Coins() - before;
        EXPECT_GE(gained, 50);
        EXPECT_LE(gained, 149);
        std::vector<int32_t> amounts;
        for (SpawnedCoin* coin : rt->FindComponents<SpawnedCoin>(false)) amounts.push_back(coin->rewardAmount);
        ASSERT_EQ(amounts.size(), 10u);
        int64_t sum = 0;
        for (int32_t a : amounts) sum += a;
        EXPECT_EQ(sum, gained);
        EXPECT_GE(std::count(amounts.begin(), amounts.end(), static_cast<int32_t>(gained / 10)), 9);
        Seconds(4);  // the icons land and go back to the pool
        EXPECT_EQ(UI().DisplayedTotalCoins(), shop.Coins());
    }
}

// The number players see is the played count + 1, and stays at the largest int instead of wrapping
// to a negative "LEVEL_-2147483648_STARTED".
TEST(GameManagerLevelNumber, CountsFromOneAndSaturates) {
    const std::pair<int, int> cases[] = {
        {0, 1},
        {41, 42},
        {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    for (const auto& [played, shown] : cases)
        EXPECT_EQ(GameManager::LevelNumberAfter(played), shown) << played;
}

// A second game's scene authors the flow's hooks the way the runner's does: its own level list, names,
// a HUD that stays up in play, no banner, audible clicks, and a menu a second after a finish that comes
// through the lifecycle hub.
class GameManagerHooksTest : public GameManagerTest {
protected:
    void Author(GameManager& flow) override {
        flow.levelLabel = "RUN ";
        flow.progressionPrefix = "RUNNER_LEVEL_";
        rt->Resources().MountGameFolder(rt->AssetDir() / "games" / "runner");
        flow.galleryConfiguration = "runner/Gallery Config";
        flow.hideHUDOnStart = false;
        flow.bannerAd = false;
        flow.buttonClickSounds = true;
        flow.finishMenuDelay = 1;
    }
};

TEST_F(GameManagerHooksTest, AGameSetsItsNamesLevelListHudAndFinishDelay) {
    const GalleryConfiguration* config = KestTemplate::Gallery->Configuration();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(KestTemplate::Gallery->NumberOfLevels(), 3);
    EXPECT_EQ(config->m_levels.front().ID, "runner-1");
    EXPECT_TRUE(KestTemplate::Audio->ButtonClickSoundEnabled);

    UI().Show(UIElementType::TotalCoinsText, 0, 0, 0);
    gm->StartLevel();
    Seconds(0.5f);
    EXPECT_EQ(CountOf("RUNNER_LEVEL_1_STARTED"), 1u);
    EXPECT_EQ(UI().TopCurrentLevelLabel(), "RUN 1");
    EXPECT_TRUE(UI().IsVisible(UIElementType::TotalCoinsText)) << "the coin counter stays up in play";

    gm->OnLevelFinished(true);
    EXPECT_EQ(CountOf("RUNNER_LEVEL_1_COMPLETED"), 1u);
    Seconds(0.5f);
    EXPECT_FALSE(UI().IsVisible(UIElementType::LevelCompletedMenu)) << "not before the authored second";
    Seconds(1);
    EXPECT_TRUE(UI().IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_FALSE(UI().IsVisible(UIElementType::TotalCoinsText)) << "the end hides the HUD as ever";
}

// The defaults are the paint game's: the start hides the HUD, the lifecycle finish shows its menu at
// once, and the clicks are switched off.
TEST_F(GameManagerTest, ByDefaultTheStartHidesTheHudAndAHubFinishShowsItsMenuAtOnce) {
    EXPECT_FALSE(KestTemplate::Audio->ButtonClickSoundEnabled);
    UI().Show(UIElementType::TotalCoinsText, 0, 0, 0);
    gm->StartLevel();
    Seconds(0.5f);
    EXPECT_FALSE(UI().IsVisible(UIElementType::TotalCoinsText));
    gm->OnLevelFinished(false);
    rt->Step();
    EXPECT_TRUE(UI().IsVisible(UIElementType::LevelFailedMenu));
}

// A level list that cannot be loaded is named in the log and refused as content (a headless run
// stops on it), and the gallery keeps the one it had.
class GameManagerMissingListTest : public GameManagerTest {
protected:
    void SetUp() override {
        before = -1;
        GameManagerTest::SetUp();
    }
    void Author(GameManager& flow) override {
        before = KestTemplate::Gallery->NumberOfLevels();
        flow.galleryConfiguration = "no such gallery";
        cap = std::make_unique<LogCapture>();
    }
    int before = -1;
    std::unique_ptr<LogCapture> cap;
};

TEST_F(GameManagerMissingListTest, IsLoggedAndTheGalleryKeepsItsList) {
    ASSERT_TRUE(cap);
    EXPECT_TRUE(cap->ContainsFragment(LogLevel::Error, "\"no such gallery\" cannot be loaded"));
    EXPECT_NE(FirstContentRefusal().find("\"no such gallery\""), std::string::npos)
        << "a headless run stops on it";
    EXPECT_EQ(KestTemplate::Gallery->NumberOfLevels(), before);
    EXPECT_TRUE(UI().IsVisible(UIElementType::MainMenu)) << "the flow goes on";
}

}  // namespace
