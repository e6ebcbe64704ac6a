// The bonus reward menu and the next-unlock panel of the shipped UI module, on the shipped template
// root: the stick's multiplier, the captions, rewards that come only from a watched ad, the continue
// buttons, and the next-unlock step with its pause, its rate, the unlocked state and the equip button.
// Taps go through the pointer event system; the ad network is a scripted provider that records the
// placement it was asked for and finishes the ad when the test says.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/TemplateRoot.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"
#include "services/AdProvider.h"
#include "shop/CustomizationItem.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace kest::test;
using namespace KestTemplateNamespace;

namespace {

using Menu = UIModule::BonusLevelRewardMenu;

TEST(BonusStickMultiplier, CountsTheBoundsBelowTheAngleReadAboutTheViewAxis) {
    struct Case {
        std::vector<float> bounds;
        float angle;
        int multiplier;
    };
    const Case cases[] = {
        {{}, 0, 2},             // no bounds: always 2
        {{}, 123, 2},
        {{10, 30, 60}, 5, 5},   // the centre pays most
        {{10, 30, 60}, 20, 4},
        {{10, 30, 60}, 45, 3},
        {{10, 30, 60}, 90, 2},  // never below 2
        {{10, 30, 60}, -20, 4}, // both sides alike
        {{10, 30}, 10, 4},      // a bound equal to the angle holds the stick
        {{10, 30}, 10.5f, 3},
        {{10, 30}, 350, 4},     // read as -10
        {{10, 30}, -350, 4},    // read as 10
        {{10, 30, 60}, 190, 2}, // read as -170
        {{10, 30, 60}, 720 + 25, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIModule::RotatingStickMultiplier(c.bounds, c.angle), c.multiplier)
            << "angle " << c.angle << " over " << c.bounds.size() << " bounds";
    EXPECT_FLOAT_EQ(UIModule::NormalizeStickAngle(350), -10);
    EXPECT_FLOAT_EQ(UIModule::NormalizeStickAngle(-190), 170);
    EXPECT_FLOAT_EQ(UIModule::NormalizeStickAngle(180), 180);
}

// Answers every availability question with `available`, records each placement, and ends the
// rewarded ad on screen only when the test calls Finish.
class ScriptedAdProvider final : public AdProvider {
public:
    bool available = true;
    std::vector<std::string> rewardedPlacements;

    const char* Name() const override { return "scripted"; }
    bool AdsEnabled() const override { return true; }
    bool IsInterstitialAdAvailable() override { return false; }
    bool IsRewardedAdAvailable() override { return available; }
    void ShowInterstitialAd(std::string_view) override {}
    void ShowRewardedAd(std::string_view identifier) override { rewardedPlacements.emplace_back(identifier); }
    void ShowBannerAd(bool) override {}
    void HideBannerAd() override {}
    void Finish(bool watched) { reports.rewardedFinished(watched); }
};

class BonusPanelsTest : public TemplateRoot {
protected:
    void SetUp() override {
        TemplateRoot::SetUp();
        if (HasFatalFailure()) return;
        auto owned = std::make_unique<ScriptedAdProvider>();
        provider = owned.get();
        ads->SetProvider(std::move(owned));
        ui = KestTemplate::UI.Get();
        shop = KestTemplate::Shop.Get();
        ASSERT_TRUE(ui && shop);
        ASSERT_TRUE(ui->bonusLevelRewardBarStick && ui->bonusLevelRewardV1AdDummyButton && ui->nextUnlockProgress);
    }
    void ShowBonusMenu(Menu variant) {
        ui->SetBonusLevelRewardMenuType(variant);
        ui->Show(UIElementType::BonusLevelRewardMenu, 0);
        rt->Step();
    }
    void Tap(const Component& c) {
        UIEventSystem& events = *UIEventSystem::Current();
        events.UpdateLayout();
        const Rect r = RectTransform::Of(c.GetSceneObject())->ScreenRect();
        const Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
        events.Feed({0, p, true, true, false});
        rt->Step();
        events.Feed({0, p, false, false, true});
        rt->Step();
    }
    std::string TextOf(const Ref<Text>& text) const { return std::string(text->GetText()); }
    float Fill() const { return ui->nextUnlockProgress->FillAmount(); }
    bool Unlocked() const {
        return ui->nextUnlockEquipButton->GetSceneObject().ActiveSelf() && ui->nextUnlockEquipButton->interactable &&
               !ui->nextUnlockLockIcon->ActiveSelf() && ui->nextUnlockUnlockedAnim->GetSceneObject().ActiveSelf() &&
               !ui->nextUnlockProgressText->GetSceneObject().ActiveSelf();
    }

    ScriptedAdProvider* provider = nullptr;
    UIModule* ui = nullptr;
    ShopModule* shop = nullptr;
};

TEST_F(BonusPanelsTest, PropertiesWriteTheirLabelsAndTheVariantRoot) {
    ui->SetBonusLevelRewardV2Multiplier(5);
    EXPECT_EQ(TextOf(ui->bonusLevelRewardV2ClaimText), "x5 CLAIM");
    ui->SetBonusLevelRewardAmount(250);
    EXPECT_EQ(TextOf(ui->bonusLevelRewardV1Amount), "250");
    EXPECT_EQ(TextOf(ui->bonusLevelRewardV2Amount), "250");
    ui->SetBonusLevelRewardMenuType(Menu::PredefinedMultiplier);
    EXPECT_FALSE(ui->bonusLevelRewardV1->ActiveSelf());
    EXPECT_TRUE(ui->bonusLevelRewardV2->ActiveSelf());
    ui->SetBonusLevelRewardMenuType(Menu::RotatingStick);
    EXPECT_TRUE(ui->bonusLevelRewardV1->ActiveSelf());
    EXPECT_FALSE(ui->bonusLevelRewardV2->ActiveSelf());
}

// Either variant: the tap asks for its placement, nothing is paid while the ad plays, the watched
// ad pays once, skips the next interstitial and swaps to the level-completed menu 1.5 s later.
TEST_F(BonusPanelsTest, TheRewardComesOnlyFromAWatchedAdAndOnlyOnce) {
    struct Case {
        Menu variant;
        const char* placement;
        int64_t reward;  // with the shipped amount 100, bounds (10, 25, 45) and fixed multiplier 3
    };
    const Case cases[] = {{Menu::RotatingStick, "rewarded_bonus1", 400}, {Menu::PredefinedMultiplier, "rewarded_bonus2", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        ui->HideAllMenus(0);
        provider->rewardedPlacements.clear();
        ads->ShowInterstitialAd();  // clears a skip left by the case before
        const int64_t before = shop->Coins();
        ShowBonusMenu(c.variant);
        const bool stick = c.variant == Menu::RotatingStick;
        const Ref<Text> amount = stick ? ui->bonusLevelRewardV1Amount : ui->bonusLevelRewardV2Amount;
        EXPECT_EQ(TextOf(amount), "100");
        if (stick) {
            Tap(*ui->bonusLevelRewardV1AdButton);
            EXPECT_FALSE(ui->bonusLevelRewardBarStick->Enabled()) << "the stick stops where the finger caught it";
            EXPECT_FALSE(ui->bonusLevelRewardV1AdDummyButton->interactable);
            ui->bonusLevelRewardBarStick->GetTransform().SetLocalEulerAngles({0, 0, 380});  // read as 20: x4
        } else {
            Tap(*ui->bonusLevelRewardV2AdButton);
        }
        EXPECT_EQ(provider->rewardedPlacements, std::vector<std::string>{c.placement});
        Seconds(0.5f);
        EXPECT_EQ(shop->Coins(), before) << "nothing is paid while the ad plays";

        provider->Finish(true);
        rt->Step();  // the module delivers the reward from its frame step
        EXPECT_EQ(shop->Coins(), before + c.reward);
        EXPECT_EQ(TextOf(amount), std::to_string(c.reward));
        EXPECT_TRUE(ads->IsSkippingNextInterstitialAd());
        EXPECT_TRUE(ui->bonusLevelRewardGiven);
        EXPECT_TRUE(ui->IsVisible(UIElementType::BonusLevelRewardMenu)) << "the coins fly first";
        Seconds(1.6f);
        EXPECT_FALSE(ui->IsVisible(UIElementType::BonusLevelRewardMenu));
        EXPECT_TRUE(ui->IsVisible(UIElementType::LevelCompletedMenu));

        provider->Finish(true);  // a second reward of the same show is ignored
        rt->Step();
        EXPECT_EQ(shop->Coins(), before + c.reward);
    }
}

TEST_F(BonusPanelsTest, AnAdClosedEarlyPaysNothingAndContinueAnswersOnceWithoutCoins) {
    ShowBonusMenu(Menu::RotatingStick);
    const int64_t before = shop->Coins();
    Tap(*ui->bonusLevelRewardV1AdButton);
    provider->Finish(false);
    Seconds(0.5f);
    EXPECT_EQ(shop->Coins(), before);
    EXPECT_FALSE(ui->bonusLevelRewardBarStick->Enabled()) << "the stick stays frozen";
    EXPECT_FALSE(ui->bonusLevelRewardV1AdDummyButton->interactable);
    Tap(*ui->bonusLevelRewardV1AdButton);
    EXPECT_EQ(provider->rewardedPlacements.size(), 1u) << "the used ad button asks for no second ad";

    // The continue button unlocks 1.5 s after the show (about 0.6 s have passed).
    Seconds(0.8f);
    EXPECT_FALSE(ui->bonusLevelRewardV1ContinueButton->interactable);
    Seconds(0.15f);
    ASSERT_TRUE(ui->bonusLevelRewardV1ContinueButton->interactable);
    Tap(*ui->bonusLevelRewardV1ContinueButton);
    EXPECT_TRUE(ui->bonusLevelRewardGiven);
    EXPECT_FALSE(ui->bonusLevelRewardV1ContinueButton->interactable);
    Seconds(0.5f);
    EXPECT_FALSE(ui->IsVisible(UIElementType::BonusLevelRewardMenu));
    EXPECT_TRUE(ui->IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_EQ(shop->Coins(), before);

    // Answered: neither another continue nor a late reward does anything.
    ui->Hide(UIElementType::LevelCompletedMenu, 0);
    ui->bonusLevelRewardV1ContinueButton->onClick.Invoke();
    provider->Finish(true);
    Seconds(2);
    EXPECT_FALSE(ui->IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_EQ(shop->Coins(), before);
    EXPECT_FALSE(ads->IsSkippingNextInterstitialAd());
}

TEST_F(BonusPanelsTest, WithoutAnAdTheAdButtonsOnlyClick) {
    provider->available = false;
    ShowBonusMenu(Menu::RotatingStick);
    Tap(*ui->bonusLevelRewardV1AdButton);
    EXPECT_TRUE(ui->bonusLevelRewardBarStick->Enabled());
    EXPECT_TRUE(ui->bonusLevelRewardV1AdDummyButton->interactable);
    ShowBonusMenu(Menu::PredefinedMultiplier);
    Tap(*ui->bonusLevelRewardV2AdButton);
    EXPECT_TRUE(provider->rewardedPlacements.empty());
    EXPECT_FALSE(ui->bonusLevelRewardGiven);
}

// The last step of an interval: after a 1 s pause the bar runs at 0.60496068 units per game second
// (from 80% to 100% in about 1.653 s), then the item shows unlocked. At the end already: no pause.
TEST_F(BonusPanelsTest, TheLastStepRunsAfterThePauseAndAFullBarShowsUnlockedAtOnce) {
    ui->Show(UIElementType::LevelCompletedMenu, 0);
    rt->Step();
    ui->PlayNextUnlockAnimation(4, 5);
    ASSERT_TRUE(ui->nextUnlock);
    EXPECT_TRUE(shop->IsCustomizationUnlocked(ui->nextUnlock)) << "the shop unlocks the item at the interval's end";
    EXPECT_TRUE(ui->IsVisible(UIElementType::NextUnlockPanel));
    EXPECT_EQ(ui->nextUnlockIcon->sprite.Get(), ui->nextUnlock->Icon().Get());
    EXPECT_FALSE(ui->levelCompletedNextLevelButton->interactable);
    EXPECT_FLOAT_EQ(Fill(), 0.8f);
    EXPECT_EQ(TextOf(ui->nextUnlockProgressText), "80%");
    Seconds(0.95f);
    EXPECT_FLOAT_EQ(Fill(), 0.8f) << "the pause";
    Seconds(0.05f + 1.55f);
    EXPECT_GT(Fill(), 0.95f);
    EXPECT_LT(Fill(), 1.0f);
    EXPECT_FALSE(Unlocked());
    Seconds(0.15f);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(Unlocked());
    EXPECT_TRUE(ui->levelCompletedNextLevelButton->interactable);
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());

    ui->PlayNextUnlockAnimation(5, 5);
    EXPECT_TRUE(Unlocked()) << "no pause when the bar is full already";
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());
    EXPECT_TRUE(ui->levelCompletedNextLevelButton->interactable);
}

// With the shop's own numbers (the shipped first interval is 4 wins): one step per sequence, a call
// while one runs changes nothing, the fourth step unlocks the promised item, and equip wears it.
TEST_F(BonusPanelsTest, EachSequenceIsOneStepOfTheShopsIntervalAndEquipWearsTheItem) {
    ui->Show(UIElementType::LevelCompletedMenu, 0);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        ui->PlayNextUnlockAnimation(0, 0);
        ui->PlayNextUnlockAnimation(0, 0);  // ignored: one is running
        ASSERT_TRUE(ui->IsNextUnlockAnimationRunning());
        EXPECT_EQ(shop->GetSaveData().nextFreeUnlockProgress, step);
        Seconds(3);
        EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());
        EXPECT_FLOAT_EQ(Fill(), step / 4.0f);
        EXPECT_EQ(Unlocked(), step == 4);
        EXPECT_EQ(shop->IsCustomizationUnlocked(ui->nextUnlock), step == 4);
    }
    EXPECT_EQ(TextOf(ui->nextUnlockProgressText), "100%");
    const Ref<CustomizationItem> item = ui->nextUnlock;
    Tap(*ui->nextUnlockEquipButton);
    EXPECT_FALSE(ui->nextUnlockEquipButton->interactable);
    const auto& worn = shop->GetActiveCustomizations();
    EXPECT_NE(std::find(worn.begin(), worn.end(), item), worn.end());
    const auto& saved = shop->GetSaveData().equippedItems;
    EXPECT_NE(std::find(saved.begin(), saved.end(), item->ID()), saved.end()) << "saved: the configuration says so";
    EXPECT_TRUE(ui->IsVisible(UIElementType::NextUnlockPanel));
}

TEST_F(BonusPanelsTest, HidingThePanelEndsTheSequenceAndFreesTheNextButton) {
    ui->Show(UIElementType::LevelCompletedMenu, 0);
    ui->PlayNextUnlockAnimation(0, 0);
    ASSERT_TRUE(ui->IsNextUnlockAnimationRunning());
    ui->Hide(UIElementType::NextUnlockPanel, 0);
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());
    EXPECT_TRUE(ui->levelCompletedNextLevelButton->interactable);
}

TEST_F(BonusPanelsTest, WithEveryItemOwnedThePanelStaysHiddenAndNextIsFree) {
    for (const auto& tab : shop->Configuration()->Tabs())
        for (const auto& item : tab.Items) shop->UnlockCustomizationItem(item, false);
    ui->Show(UIElementType::LevelCompletedMenu, 0);
    const int progress = shop->GetSaveData().nextFreeUnlockProgress;
    ui->PlayNextUnlockAnimation(0, 0);
    EXPECT_FALSE(ui->nextUnlock);
    EXPECT_FALSE(ui->IsVisible(UIElementType::NextUnlockPanel));
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());
    EXPECT_TRUE(ui->levelCompletedNextLevelButton->interactable);
    EXPECT_EQ(shop->GetSaveData().nextFreeUnlockProgress, progress);
}

}  // namespace
