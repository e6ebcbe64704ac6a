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

#include "UIMenus.h"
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

using Variant = UIModule::BonusLevelRewardMenu;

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
        EXPECT_EQ(BonusLevelRewardMenuUI::RotatingStickMultiplier(c.bounds, c.angle), c.multiplier)
            << "angle " << c.angle << " over " << c.bounds.size() << " bounds";
    EXPECT_FLOAT_EQ(BonusLevelRewardMenuUI::NormalizeStickAngle(350), -10);
    EXPECT_FLOAT_EQ(BonusLevelRewardMenuUI::NormalizeStickAngle(-190), 170);
    EXPECT_FLOAT_EQ(BonusLevelRewardMenuUI::NormalizeStickAngle(180), 180);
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
        ASSERT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardBarStick &&
                    Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdDummyButton &&
                    Menu<NextUnlockPanelUI>(*ui).nextUnlockProgress);
    }
    void ShowBonusMenu(Variant variant) {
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
    float Fill() const { return Menu<NextUnlockPanelUI>(*ui).nextUnlockProgress->FillAmount(); }
    bool Unlocked() const {
        return Menu<NextUnlockPanelUI>(*ui).nextUnlockEquipButton->GetSceneObject().ActiveSelf() &&
               Menu<NextUnlockPanelUI>(*ui).nextUnlockEquipButton->interactable &&
               !Menu<NextUnlockPanelUI>(*ui).nextUnlockLockIcon->ActiveSelf() &&
               Menu<NextUnlockPanelUI>(*ui).nextUnlockUnlockedAnim->GetSceneObject().ActiveSelf() &&
               !Menu<NextUnlockPanelUI>(*ui).nextUnlockProgressText->GetSceneObject().ActiveSelf();
    }

    ScriptedAdProvider* provider = nullptr;
    UIModule* ui = nullptr;
    ShopModule* shop = nullptr;
};

TEST_F(BonusPanelsTest, PropertiesWriteTheirLabelsAndTheVariantRoot) {
    ui->SetBonusLevelRewardV2Multiplier(5);
    EXPECT_EQ(TextOf(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2ClaimText), "x5 CLAIM");
    ui->SetBonusLevelRewardAmount(250);
    EXPECT_EQ(TextOf(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1Amount), "250");
    EXPECT_EQ(TextOf(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2Amount), "250");
    ui->SetBonusLevelRewardMenuType(Variant::PredefinedMultiplier);
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1->ActiveSelf());
    EXPECT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2->ActiveSelf());
    ui->SetBonusLevelRewardMenuType(Variant::RotatingStick);
    EXPECT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1->ActiveSelf());
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2->ActiveSelf());
}

// Either variant: the tap asks for its placement, nothing is paid while the ad plays, the watched
// ad pays once, skips the next interstitial and swaps to the level-completed menu 1.5 s later.
TEST_F(BonusPanelsTest, TheRewardComesOnlyFromAWatchedAdAndOnlyOnce) {
    struct Case {
        Variant variant;
        const char* placement;
        int64_t reward;  // with the shipped amount 100, bounds (10, 25, 45) and fixed multiplier 3
    };
    const Case cases[] = {{Variant::RotatingStick, "rewarded_bonus1", 400},
                          {Variant::PredefinedMultiplier, "rewarded_bonus2", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        ui->HideAllMenus(0);
        provider->rewardedPlacements.clear();
        ads->ShowInterstitialAd();  // clears a skip left by the case before
        const int64_t before = shop->Coins();
        ShowBonusMenu(c.variant);
        const bool stick = c.variant == Variant::RotatingStick;
        const Ref<Text> amount = stick ? Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1Amount
                                       : Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2Amount;
        EXPECT_EQ(TextOf(amount), "100");
        if (stick) {
            Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdButton);
            EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardBarStick->Enabled())
                << "the stick stops where the finger caught it";
            EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdDummyButton->interactable);
            Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardBarStick->GetTransform().SetLocalEulerAngles(
                {0, 0, 380});  // read as 20: x4
        } else {
            Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2AdButton);
        }
        EXPECT_EQ(provider->rewardedPlacements, std::vector<std::string>{c.placement});
        Seconds(0.5f);
        EXPECT_EQ(shop->Coins(), before) << "nothing is paid while the ad plays";

        provider->Finish(true);
        rt->Step();  // the module delivers the reward from its frame step
        EXPECT_EQ(shop->Coins(), before + c.reward);
        EXPECT_EQ(TextOf(amount), std::to_string(c.reward));
        EXPECT_TRUE(ads->IsSkippingNextInterstitialAd());
        EXPECT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardGiven);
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
    ShowBonusMenu(Variant::RotatingStick);
    const int64_t before = shop->Coins();
    Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdButton);
    provider->Finish(false);
    Seconds(0.5f);
    EXPECT_EQ(shop->Coins(), before);
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardBarStick->Enabled())
        << "the stick stays frozen";
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdDummyButton->interactable);
    Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdButton);
    EXPECT_EQ(provider->rewardedPlacements.size(), 1u) << "the used ad button asks for no second ad";

    // The continue button unlocks 1.5 s after the show (about 0.6 s have passed).
    Seconds(0.8f);
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1ContinueButton->interactable);
    Seconds(0.15f);
    ASSERT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1ContinueButton->interactable);
    Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1ContinueButton);
    EXPECT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardGiven);
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1ContinueButton->interactable);
    Seconds(0.5f);
    EXPECT_FALSE(ui->IsVisible(UIElementType::BonusLevelRewardMenu));
    EXPECT_TRUE(ui->IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_EQ(shop->Coins(), before);

    // Answered: neither another continue nor a late reward does anything.
    ui->Hide(UIElementType::LevelCompletedMenu, 0);
    Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1ContinueButton->onClick.Invoke();
    provider->Finish(true);
    Seconds(2);
    EXPECT_FALSE(ui->IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_EQ(shop->Coins(), before);
    EXPECT_FALSE(ads->IsSkippingNextInterstitialAd());
}

TEST_F(BonusPanelsTest, WithoutAnAdTheAdButtonsOnlyClick) {
    provider->available = false;
    ShowBonusMenu(Variant::RotatingStick);
    Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdButton);
    EXPECT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardBarStick->Enabled());
    EXPECT_TRUE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV1AdDummyButton->interactable);
    ShowBonusMenu(Variant::PredefinedMultiplier);
    Tap(*Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardV2AdButton);
    EXPECT_TRUE(provider->rewardedPlacements.empty());
    EXPECT_FALSE(Menu<BonusLevelRewardMenuUI>(*ui).bonusLevelRewardGiven);
}

// The last step of an interval: after a 1 s pause the bar runs at 0.60496068 units per game second
// (from 80% to 100% in about 1.653 s), then the item shows unlocked. At the end already: no pause.
TEST_F(BonusPanelsTest, TheLastStepRunsAfterThePauseAndAFullBarShowsUnlockedAtOnce) {
    ui->Show(UIElementType::LevelCompletedMenu, 0);
    rt->Step();
    ui->PlayNextUnlockAnimation(4, 5);
    ASSERT_TRUE(Menu<NextUnlockPanelUI>(*ui).nextUnlock);
    EXPECT_TRUE(shop->IsCustomizationUnlocked(Menu<NextUnlockPanelUI>(*ui).nextUnlock))
        << "the shop unlocks the item at the interval's end";
    EXPECT_TRUE(ui->IsVisible(UIElementType::NextUnlockPanel));
    EXPECT_EQ(Menu<NextUnlockPanelUI>(*ui).nextUnlockIcon->sprite.Get(),
              Menu<NextUnlockPanelUI>(*ui).nextUnlock->Icon().Get());
    EXPECT_FALSE(Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton->interactable);
    EXPECT_FLOAT_EQ(Fill(), 0.8f);
    EXPECT_EQ(TextOf(Menu<NextUnlockPanelUI>(*ui).nextUnlockProgressText), "80%");
    Seconds(0.95f);
    EXPECT_FLOAT_EQ(Fill(), 0.8f) << "the pause";
    Seconds(0.05f + 1.55f);
    EXPECT_GT(Fill(), 0.95f);
    EXPECT_LT(Fill(), 1.0f);
    EXPECT_FALSE(Unlocked());
    Seconds(0.15f);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(Unlocked());
    EXPECT_TRUE(Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton->interactable);
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());

    ui->PlayNextUnlockAnimation(5, 5);
    EXPECT_TRUE(Unlocked()) << "no pause when the bar is full already";
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());
    EXPECT_TRUE(Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton->interactable);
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
        EXPECT_EQ(shop->IsCustomizationUnlocked(Menu<NextUnlockPanelUI>(*ui).nextUnlock), step == 4);
    }
    EXPECT_EQ(TextOf(Menu<NextUnlockPanelUI>(*ui).nextUnlockProgressText), "100%");
    const Ref<CustomizationItem> item = Menu<NextUnlockPanelUI>(*ui).nextUnlock;
    Tap(*Menu<NextUnlockPanelUI>(*ui).nextUnlockEquipButton);
    EXPECT_FALSE(Menu<NextUnlockPanelUI>(*ui).nextUnlockEquipButton->interactable);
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
    EXPECT_TRUE(Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton->interactable);
}

TEST_F(BonusPanelsTest, WithEveryItemOwnedThePanelStaysHiddenAndNextIsFree) {
    for (const auto& tab : shop->Configuration()->Tabs())
        for (const auto& item : tab.Items) shop->UnlockCustomizationItem(item, false);
    ui->Show(UIElementType::LevelCompletedMenu, 0);
    const int progress = shop->GetSaveData().nextFreeUnlockProgress;
    ui->PlayNextUnlockAnimation(0, 0);
    EXPECT_FALSE(Menu<NextUnlockPanelUI>(*ui).nextUnlock);
    EXPECT_FALSE(ui->IsVisible(UIElementType::NextUnlockPanel));
    EXPECT_FALSE(ui->IsNextUnlockAnimationRunning());
    EXPECT_TRUE(Menu<LevelCompletedMenuUI>(*ui).levelCompletedNextLevelButton->interactable);
    EXPECT_EQ(shop->GetSaveData().nextFreeUnlockProgress, progress);
}

}  // namespace
