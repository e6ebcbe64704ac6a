// The shop menu's behaviour on the shipped template root (the authored menu, with catalogues made in
// code): prices and draws of the random unlock, the free unlock, ranks, preview and take-back,
// purchases with their analytics, bad catalogue input and the greyed rewarded-ad buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/TemplateRoot.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "shop/CustomizationKinds.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

using namespace KestTemplateNamespace;

namespace {

// Fixture that builds catalogues in code and hands them to the shop of the template root. The tabs
// refer to items by pointer, so the fixture keeps both the items and the configurations for the
// length of the test.
class ShopMenuTest : public kest::test::TemplateRoot {
protected:
    // Every item sits in its own allocation, so the returned pointer stays good when the vector
    // grows. Tests also use this to append items to a finished catalogue.
    CustomizationItem* Item(const std::string& id, int64_t price) {
        items.push_back(std::make_unique<CustomizationItem>());
        items.back()->m_ID = id;
        items.back()->m_Price = price;
        return items.back().get();
    }
    // Tab 0 "Hat": hat0 (default), hatA 100, hatB 300. Tab 1 "Trail", random unlock at `base` x `mult`:
    // trail0 (default), trailA 100, trailB 300. Tab 2 "Face": face0 only.
    ShopConfiguration& Catalogue(int64_t base = 1000, double mult = 1.5) {
        auto config = std::make_unique<ShopConfiguration>();
        config->m_tabs.push_back({"Hat", 0, 1, {}, Item("hat0", 0), {Item("hatA", 100), Item("hatB", 300)}});
        config->m_tabs.push_back(
            {"Trail", base, mult, {}, Item("trail0", 0), {Item("trailA", 100), Item("trailB", 300)}});
        config->m_tabs.push_back({"Face", 0, 1, {}, Item("face0", 0), {}});
        configs.push_back(std::move(config));
        // The configuration is held through a unique_ptr, so this reference survives later calls
        // that add more catalogues.
        return *configs.back();
    }
    ShopModule& Install(ShopConfiguration& config) {
        ShopModule& module = *KestTemplate::Shop;
        module.SetConfiguration(&config);
        return module;
    }
    // Steps one frame after the request, so the tests look at the menu once that frame has run.
    // Close does the same.
    void Open() {
        KestTemplate::UI->Show(UIElementType::ShopMenu, 0);
        rt->Step();
    }
    void Close() {
        KestTemplate::UI->Hide(UIElementType::ShopMenu, 0);
        rt->Step();
    }
    // Finds the visible cell that shows the given item. Empty slots, inactive cells and cells
    // without an item are passed over, and the result is null when nothing matches, so the right
    // tab has to be selected first.
    ShopItem* Cell(const std::string& id) const {
        for (const auto& cell : KestTemplate::Shop->ShopItems())
            if (cell && cell->GetSceneObject().ActiveSelf() && cell->CustomizationItem() &&
                cell->CustomizationItem()->ID() == id)
                return cell.Get();
        return nullptr;
    }
    static std::vector<std::string> Ids(const ShopModule::ItemList& list) {
        std::vector<std::string> ids;
        for (const auto& item : list) ids.push_back(item->ID());
        return ids;
    }

    std::vector<std::unique_ptr<CustomizationItem>> items;
    std::vector<std::unique_ptr<ShopConfiguration>> configs;
};

TEST_F(ShopMenuTest, RandomUnlockPriceGrowsWithEveryOwnedItemOfTheTab) {
    ShopModule& shop = Install(Catalogue(1000, 1.5));
    shop.SetActiveTab(4);  // 4 modulo 3 tabs
    ASSERT_EQ(shop.SelectedTab(), 1);
    ASSERT_TRUE(shop.IsSelectedTabUsingRandomUnlock());
    const struct {
        std::vector<std::string> owned;
        int64_t price;
    } cases[] = {{{}, 1000}, {{"trailA"}, 1500}, {{"trailA", "trailB"}, 2250}};
    for (const auto& c : cases) {
        // Ownership carries over from row to row, so the last row unlocks trailA a second time and
        // this must not raise the price again. The prices are 1000, then 1000 x 1.5 = 1500, then
        // 1500 x 1.5 = 2250.
        for (const auto& id : c.owned) shop.UnlockCustomizationItem(shop.GetCustomizationByID(id), false);
        EXPECT_EQ(shop.CalculateRandomUnlockPrice(), c.price) << c.owned.size() << " owned";
    }
    // A third owned item of another tab does not count; the multiplier applies per owned item.
    shop.UnlockCustomizationItem(shop.GetCustomizationByID("hatA"), false);
    // Counting hatA as well would give 2250 x 1.5 = 3375.
    EXPECT_EQ(shop.CalculateRandomUnlockPrice(), 2250);
    EXPECT_EQ(shop.GetRandomUnlockItem(), nullptr);  // nothing left to draw
}

TEST_F(ShopMenuTest, RandomUnlockDrawsCheaperItemsMoreOften) {
    ShopModule& shop = Install(Catalogue());
    shop.SetActiveTab(1);
    int cheap = 0, dear = 0;
    // Drawing alone unlocks nothing, so both items stay in the draw for all 4000 rounds. About
    // 3000 cheap and 1000 dear draws are expected, and the tolerance below accepts roughly 920 to
    // 1095 dear ones.
    for (int i = 0; i < 4000; ++i) {
        const CustomizationItem* drawn = shop.GetRandomUnlockItem();
        ASSERT_NE(drawn, nullptr);
        (drawn->ID() == "trailA" ? cheap : dear) += 1;
    }
    // Weights 1/100 and 1/300: three to one.
    EXPECT_NEAR(static_cast<double>(cheap) / dear, 3.0, 0.35);
}

TEST_F(ShopMenuTest, RandomUnlockHopsEndOnTheDrawnCell) {
    // Targets count from 1. The expected hops are the smallest multiple of the cell count that
    // reaches 15, plus the target: 5 cells and target 3 give 15 + 3 = 18, while 20 cells and
    // target 20 give 20 + 20 = 40.
    const struct {
        int cells, target, hops;
    } cases[] = {{5, 3, 18}, {4, 1, 17}, {20, 20, 40}, {15, 2, 17}, {1, 1, 16}};
    for (const auto& c : cases) {
        const int hops = ShopModule::RandomUnlockHopCount(c.cells, c.target);
        EXPECT_EQ(hops, c.hops) << c.cells << " cells, target " << c.target;
        // The first hop lands on cell 1, so hop h lands on cell (h - 1) % cells + 1. For 18 hops
        // over 5 cells that is 17 % 5 + 1 = 3.
        EXPECT_EQ((hops - 1) % c.cells, c.target - 1);  // the last hop lands on the target
    }
}

TEST_F(ShopMenuTest, RandomUnlockPurchaseHopsThenEquipsAndBlocksTapsMeanwhile) {
    ShopModule& shop = Install(Catalogue(250, 1));
    shop.IncrementCoins(1000);
    Open();
    shop.SetActiveTab(1);
    ASSERT_EQ(shop.buyButtonLabelText->GetText(), "RANDOM UNLOCK");
    ASSERT_EQ(shop.buyButtonPriceText->GetText(), "250");
    std::vector<std::vector<std::string>> looks;  // the worn list at every OnCustomizationChanged
    shop.OnCustomizationChanged.AddListener([&](ShopModule::ItemList& worn) { looks.push_back(Ids(worn)); });
    kest::Haptics::Current()->ClearPlayed();
    ASSERT_TRUE(shop.BuyItem(false));
    EXPECT_EQ(shop.Coins(), 750);
    ASSERT_TRUE(shop.IsRandomUnlockRunning());
    shop.OnTabClicked(0);  // ignored while the hops run
    EXPECT_EQ(shop.SelectedTab(), 1);
    EXPECT_TRUE(shop.BuyItem(false));  // ignored, nothing paid
    EXPECT_EQ(shop.Coins(), 750);
    rt->RunFrames(60 * 12);
    EXPECT_FALSE(shop.IsRandomUnlockRunning());
    const CustomizationItem* worn = shop.GetActiveCustomization("Trail");
    ASSERT_NE(worn, nullptr);
    EXPECT_TRUE(shop.IsCustomizationUnlocked(worn->ID()));
    EXPECT_TRUE(Cell(worn->ID())->IsUnlocked());
    EXPECT_EQ(shop.buyButtonPriceText->GetText(), "250");  // multiplier 1
    // The finish tells the look: one change, wearing the drawn trail.
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_NE(std::find(looks[0].begin(), looks[0].end(), worn->ID()), looks[0].end());
    size_t selections = 0;
    for (const auto& h : kest::Haptics::Current()->Played())
        selections += h.kind == kest::HapticKind::Selection;
    // Two cells take part (the two locked ones): 16 hops, plus the drawn cell's position.
    EXPECT_EQ(selections, 16u + (worn->ID() == "trailA" ? 1u : 2u));
}

// Each hop waits 0.1 + 0.4 x curve(i / N) s of game time: with a curve rising from 0 to 1 over the
// hops, the first waits 0.1 s and the last just under 0.5 s, each longer than the one before.
TEST_F(ShopMenuTest, RandomUnlockHopsWaitAsTheCurveSays) {
    ShopModule& shop = Install(Catalogue(250, 1));
    shop.randomUnlockSwapCurve = kest::Curve::Linear(0, 0, 1, 1);
    shop.IncrementCoins(1000);
    Open();
    shop.SetActiveTab(1);
    kest::Haptics::Current()->ClearPlayed();
    ASSERT_TRUE(shop.BuyItem(false));
    rt->RunFrames(60 * 12);
    ASSERT_FALSE(shop.IsRandomUnlockRunning());
    std::vector<int64_t> hops;  // the frame of each hop's selection haptic
    for (const auto& h : kest::Haptics::Current()->Played())
        if (h.kind == kest::HapticKind::Selection) hops.push_back(h.frame);
    const int n = static_cast<int>(hops.size());
    ASSERT_GE(n, 17);
    for (int i = 0; i + 1 < n; ++i) {
        const double wait = 0.1 + 0.4 * static_cast<double>(i) / n;
        EXPECT_NEAR(static_cast<double>(hops[i + 1] - hops[i]) / 60.0, wait, 1.5 / 60) << "hop " << i;
    }
}

// The drawn item is the only locked one of the tab: no hops; it is equipped, redrawn unlocked and
// celebrated at once.
TEST_F(ShopMenuTest, RandomUnlockOfTheLastLockedItemFinishesAtOnce) {
    ShopModule& shop = Install(Catalogue(250, 1));
    shop.UnlockCustomizationItem(shop.GetCustomizationByID("trailB"), false);
    shop.IncrementCoins(1000);
    Open();
    shop.SetActiveTab(1);
    kest::Haptics::Current()->ClearPlayed();
    shop.buyButton->onClick.Invoke();  // the buy handler: the purchase, then the buttons refreshed
    EXPECT_FALSE(shop.IsRandomUnlockRunning()) << "finished inside the purchase; taps are taken again";
    EXPECT_EQ(shop.Coins(), 750);
    EXPECT_EQ(shop.GetActiveCustomization("Trail")->ID(), "trailA");
    EXPECT_TRUE(Cell("trailA")->IsUnlocked());
    std::vector<kest::HapticKind> kinds;
    for (const auto& h : kest::Haptics::Current()->Played()) kinds.push_back(h.kind);
    EXPECT_EQ(kinds, std::vector<kest::HapticKind>{kest::HapticKind::Success});
    EXPECT_FALSE(shop.buyButton->GetSceneObject().ActiveSelf()) << "nothing left to unlock";
}

// A cell shows an owned item plain; a locked one tinted with the padlock, and with its price and the
// coin beside it only where the tab sells single items.
TEST_F(ShopMenuTest, ACellShowsThePriceAndCoinOnlyForALockedItemOnSale) {
    ShopModule& shop = Install(Catalogue());
    Open();
    ShopItem* cell = Cell("hatB");
    ASSERT_NE(cell, nullptr);
    CustomizationItem* item = shop.GetCustomizationByID("hatB");
    const struct {
        bool unlocked, showPrice;
        const char* price;
    } cases[] = {{true, true, ""}, {true, false, ""}, {false, true, "300"}, {false, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unlocked ? "unlocked" : "locked") +
                     (c.showPrice ? ", priced tab" : ", random tab"));
        cell->Initialize(item, c.unlocked, c.showPrice);
        EXPECT_EQ(cell->CustomizationItem(), item);
        EXPECT_EQ(cell->IsUnlocked(), c.unlocked);
        EXPECT_EQ(cell->icon->color, c.unlocked ? kest::Color::White() : shop.LockedItemColor());
        EXPECT_EQ(cell->lockIcon->ActiveSelf(), !c.unlocked);
        EXPECT_EQ(cell->coinIcon->ActiveSelf(), !c.unlocked && c.showPrice);
        EXPECT_EQ(cell->priceText->GetText(), c.price);
    }
}

TEST_F(ShopMenuTest, FreeUnlockAfterEachIntervalSendsTheContentEvent) {
    ShopModule& shop = Install(Catalogue());
    int current = 0, total = 0;
    CustomizationItem* promised = nullptr;
    for (int step = 0; step < 4; ++step) {
        current = 0;
        total = 0;
        // Passing true advances the progress by one step. The reported value is the one before the
        // advance, so the four calls give 0, 1, 2 and 3 of 4, and the call that reports 3 is the
        // one that unlocks the item.
        promised = shop.GetNextFreeCustomizationItem(true, current, total);
        ASSERT_NE(promised, nullptr);
        EXPECT_EQ(total, 4);
        EXPECT_EQ(current, step);
        EXPECT_EQ(shop.IsCustomizationUnlocked(promised->ID()), step == 3);
    }
    const std::string id = "content_unlock:content_" + promised->Category() + "_" + promised->ID();
    const auto ids = AnalyticsIds();
    // Exactly one event is expected, since the three calls before the unlock must not send it.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    current = total = 0;
    EXPECT_NE(shop.GetNextFreeCustomizationItem(true, current, total), promised);
    EXPECT_EQ(total, 8);  // the next item needs eight steps
    EXPECT_EQ(current, 0);
}

TEST_F(ShopMenuTest, PurchasesFillTheRankBarAndTheThirdRanksUp) {
    // With a base price of 0 the Trail tab sells its items one by one, which lets the last loop
    // click trailA and trailB. The two hats added below bring the purchasable items to six, just
    // enough for two ranks of three; default items do not count.
    ShopConfiguration& config = Catalogue(0);
    config.m_ranks = {{"Doodler", {}, 3}, {"Painter", {}, 3}};
    config.m_tabs[0].Items.push_back(Item("hatC", 50));
    config.m_tabs[0].Items.push_back(Item("hatD", 50));
    ShopModule& shop = Install(config);
    shop.IncrementCoins(10000);
    Open();
    ASSERT_EQ(shop.rankText->GetText(), "Doodler");
    EXPECT_FLOAT_EQ(shop.nextRankProgress->FillAmount(), 0);
    const char* buys[] = {"hatA", "hatB", "hatC"};
    // Fill expected once each purchase has settled. The third purchase completes the first rank,
    // so the bar starts over at 0 rather than staying at 3/3.
    const float fills[] = {1 / 3.0f, 2 / 3.0f, 0};
    for (int i = 0; i < 3; ++i) {
        shop.OnShopItemClicked(Cell(buys[i]));
        ASSERT_TRUE(shop.BuyItem(false));
        // The rank-up is a passing state: after 50 frames the bar is still full and the menu
        // locked, and 120 frames later the bar has dropped to 0 and taps work again. The checks
        // therefore depend on these frame counts.
        if (i == 2) {
            rt->RunFrames(50);  // the bar fills; the rank-up plays and the menu ignores taps
            EXPECT_EQ(shop.rankText->GetText(), "Painter");
            EXPECT_FLOAT_EQ(shop.nextRankProgress->FillAmount(), 1);
            EXPECT_FALSE(shop.shopCanvasGroup->interactable);
            EXPECT_TRUE(shop.rankUpAnim->GetSceneObject().ActiveSelf());
        }
        rt->RunFrames(60 * 2);
        EXPECT_NEAR(shop.nextRankProgress->FillAmount(), fills[i], 1e-4) << buys[i];
        EXPECT_TRUE(shop.shopCanvasGroup->interactable);
    }
    // The last purchasable item: everything is owned, the bar turns the max-rank colour and stays full.
    for (const char* id : {"hatD", "trailA", "trailB"}) {
        // Cell finds visible cells only, so the tab that holds the item has to be active before
        // the click.
        shop.SetActiveTab(id[0] == 'h' ? 0 : 1);
        shop.OnShopItemClicked(Cell(id));
        ASSERT_TRUE(shop.BuyItem(false));
        rt->RunFrames(60 * 12);
    }
    EXPECT_EQ(shop.PurchasedItemCount(), shop.TotalPurchasableItemCount());
    EXPECT_EQ(shop.nextRankProgress->color, config.MaxRankColor());
    EXPECT_FLOAT_EQ(shop.nextRankProgress->FillAmount(), 1);
}

TEST_F(ShopMenuTest, PreviewIsTakenBackOnClose) {
    ShopModule& shop = Install(Catalogue());
    int changes = 0;
    shop.OnCustomizationChanged.AddListener([&](ShopModule::ItemList&) { ++changes; });
    Open();
    ASSERT_NE(Cell("hatB"), nullptr);
    shop.OnShopItemClicked(Cell("hatB"));  // locked: previewed, not owned
    EXPECT_EQ(shop.GetActiveCustomization("Hat")->ID(), "hatB");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(shop.buyButton->GetSceneObject().ActiveSelf());
    Close();
    // Equipping removes the worn item of the category and appends the new one. The list goes from
    // hat0, trail0, face0 to trail0, face0, hatB, and taking the preview back appends hat0, so it
    // ends in last place.
    EXPECT_EQ(Ids(shop.GetActiveCustomizations()), (std::vector<std::string>{"trail0", "face0", "hat0"}));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(shop.GetSaveData().equippedItems, (std::vector<std::string>{"trail0", "face0", "hat0"}));
    // Compares the stored record with the one in memory, so a preview cannot come back at the next
    // start.
    EXPECT_EQ(ShopModule::LoadSettingsInternal().equippedItems, shop.GetSaveData().equippedItems);

    Open();  // reopens on the tab it was left on
    shop.SetActiveTab(2);
    Close();
    Open();
    EXPECT_EQ(shop.SelectedTab(), 2);
}

TEST_F(ShopMenuTest, BuyingNeedsEnoughCoinsAndReportsTheTransaction) {
    ShopModule& shop = Install(Catalogue());
    // One coin short of hatB's price of 300, to test the boundary from below. The single coin
    // added later reaches it exactly, and the purchase then leaves 0.
    shop.IncrementCoins(299);
    Open();
    shop.OnShopItemClicked(Cell("hatB"));
    EXPECT_FALSE(shop.buyButton->interactable);  // dimmed: too few coins
    kest::Haptics::Current()->ClearPlayed();
    EXPECT_FALSE(shop.BuyItem(false));
    EXPECT_EQ(shop.Coins(), 299);
    EXPECT_FALSE(shop.IsCustomizationUnlocked("hatB"));
    // Asserted first because back() on an empty list is undefined.
    ASSERT_FALSE(kest::Haptics::Current()->Played().empty());
    EXPECT_EQ(kest::Haptics::Current()->Played().back().kind, kest::HapticKind::Warning);

    shop.IncrementCoins(1);
    // Selects the item again now that the balance has changed, so that the purchase starts from a
    // fresh selection.
    shop.OnShopItemClicked(Cell("hatB"));
    ASSERT_TRUE(shop.BuyItem(false));
    EXPECT_EQ(shop.Coins(), 0);
    EXPECT_TRUE(shop.IsCustomizationUnlocked("hatB"));
    EXPECT_TRUE(Cell("hatB")->IsUnlocked());
    EXPECT_EQ(shop.GetActiveCustomization("Hat")->ID(), "hatB");
    EXPECT_FALSE(shop.buyButton->GetSceneObject().ActiveSelf());
    // Reads the stored record rather than the live module, which shows that the purchase was saved
    // without a separate save call.
    const auto saved = ShopModule::LoadSettingsInternal();
    EXPECT_EQ(saved.coins, 0);
    EXPECT_NE(std::find(saved.unlockedItems.begin(), saved.unlockedItems.end(), "hatB"),
              saved.unlockedItems.end());
    // Items made in code are named by their ID.
    const auto ids = AnalyticsIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "shop:buy_Hat:coin:hatB"), ids.end());

    // Bought by an ad: no coins change hands, and the event says so.
    shop.OnShopItemClicked(Cell("hatA"));
    // The balance is 0 and hatA costs 100, so this can succeed only because the argument says that
    // an ad pays.
    ASSERT_TRUE(shop.BuyItem(true));
    EXPECT_EQ(shop.Coins(), 0);
    const auto after = AnalyticsIds();
    EXPECT_NE(std::find(after.begin(), after.end(), "shop:rewarded_ad_Hat:coin:hatA"), after.end());
}

// An ad network that always has a rewarded ad and pays when the test says so.
class OfferingAds : public kest::test::CountingAds {
public:
    bool AdsEnabled() const override { return true; }
    bool IsRewardedAdAvailable() override { return true; }
};

// Rewarded ads switched on, but no ad to show at the moment.
class EmptyAds : public kest::test::CountingAds {
public:
    bool AdsEnabled() const override { return true; }
};

// Without rewarded ads (no ad network attached) both rewarded buttons are hidden, from the first
// opening on; with rewarded ads but no ad to show they stay, greyed.
TEST_F(ShopMenuTest, AdButtonsAreHiddenWithoutRewardedAdsAndGreyedWithoutAnAd) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "rewarded ads, none available" : "no rewarded ads");
        if (enabled) {
            kest::SceneObject& adsObject = rt->CreateObject("Empty Ads");
            rt->KeepAlive(adsObject);
            auto& empty = adsObject.AddComponent<EmptyAds>();
            empty.SetConfiguration(ads->Configuration());
            KestTemplate::Ads = &empty;
        }
        ShopModule& shop = Install(Catalogue());
        Open();
        shop.OnShopItemClicked(Cell("hatA"));
        rt->Step();
        for (kest::Button* button : {shop.watchVideoAdButton.Get(), shop.watchVideoAdForCoinsButton.Get()}) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetSceneObject().ActiveSelf(), enabled);
            EXPECT_FALSE(button->interactable);
            if (enabled) {
                EXPECT_EQ(button->CurrentTint(), button->disabledColor);
            }
        }
        EXPECT_EQ(shop.watchVideoAdForCoinsButtonText->GetText(), "+500");
        shop.SetActiveTab(1);  // a random-unlock tab shows its ad button the same way
        EXPECT_EQ(shop.watchVideoAdButton->GetSceneObject().ActiveSelf(), enabled);
        Close();
        EXPECT_FALSE(ads->HasRewardedAdCallback());
    }
}

TEST_F(ShopMenuTest, RewardedAdsBuyTheItemOrGrantCoinsOnceAnAdIsWatched) {
    kest::SceneObject& adsObject = rt->CreateObject("Offering Ads");
    // Keeps the replacement ad service alive, since the global pointer set below refers to it.
    // That pointer is swapped before the menu opens, so the buttons already find an ad on offer.
    rt->KeepAlive(adsObject);
    auto& offering = adsObject.AddComponent<OfferingAds>();
    offering.SetConfiguration(ads->Configuration());
    KestTemplate::Ads = &offering;
    ShopModule& shop = Install(Catalogue());
    shop.IncrementCoins(40);
    Open();
    shop.OnShopItemClicked(Cell("hatB"));
    ASSERT_TRUE(shop.watchVideoAdButton->IsInteractable());
    // Clicking only requests the ad and registers a callback. Reward then plays the part of a
    // watched ad, and only that unlocks the item.
    shop.watchVideoAdButton->onClick.Invoke();
    ASSERT_TRUE(offering.HasRewardedAdCallback());
    EXPECT_FALSE(shop.IsCustomizationUnlocked("hatB"));  // nothing before the ad pays
    offering.Reward();
    rt->Step();
    EXPECT_TRUE(shop.IsCustomizationUnlocked("hatB"));
    // hatB costs 300 and the balance was 40, so the ad covered the whole price.
    EXPECT_EQ(shop.Coins(), 40);

    shop.watchVideoAdForCoinsButton->onClick.Invoke();
    offering.Reward();
    rt->Step();
    // 40 + 500, the amount shown on the button.
    EXPECT_EQ(shop.Coins(), 540);
    EXPECT_EQ(shop.coinsText->GetText(), "540");
    EXPECT_FALSE(shop.watchVideoAdForCoinsButton->GetSceneObject().ActiveSelf());  // back at the next opening
    const auto ids = AnalyticsIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "shop:rewarded_ad_Hat:coin:hatB"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "shop:rewarded_ad_coins:coin"), ids.end());
    Close();
    Open();
    EXPECT_TRUE(shop.watchVideoAdForCoinsButton->GetSceneObject().ActiveSelf());
}

TEST_F(ShopMenuTest, AnItemWithoutItsLookIsLoggedShownLockedAndNotSold) {
    ShopConfiguration& config = Catalogue();
    auto broken = std::make_unique<CustomizationMaterial>();
    broken->m_ID = "hatBroken";
    // Well below the 500 coins added later, so a refused sale cannot be put down to the balance.
    broken->m_Price = 10;
    broken->m_materials.push_back({{{}, "materials/does-not-exist"}, 0});
    config.m_tabs[0].Items.push_back(kest::Ref<CustomizationItem>(broken.get()));
    // Capturing has to start before Install, because the looks are checked while the configuration
    // is being installed.
    kest::LogCapture cap;
    ShopModule& shop = Install(config);
    EXPECT_TRUE(cap.ContainsFragment(
        kest::LogLevel::Error, "item \"hatBroken\" (made in code) has nothing at m_materials[0].Material"));
    shop.IncrementCoins(500);
    Open();
    ShopItem* cell = Cell("hatBroken");
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->IsUnlocked());
    EXPECT_TRUE(cell->lockIcon->ActiveSelf());
    shop.OnShopItemClicked(cell);
    EXPECT_FALSE(shop.buyButton->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(shop.BuyItem(false));
    EXPECT_EQ(shop.Coins(), 500);
    EXPECT_NE(shop.GetActiveCustomization("Hat")->ID(), "hatBroken");
}

// A catalogue that lacks items the record names (retired for a release): the record keeps them, in
// every save, and no query answers for them; one warning names them.
TEST_F(ShopMenuTest, RecordNamingRetiredItemsKeepsThemAndIgnoresThem) {
    ShopSaveData record;
    record.coins = 40;
    record.unlockedItems = {"hatA", "retiredHat", "trail0"};
    record.equippedItems = {"hatA", "retiredTrail"};
    record.nextFreeUnlock = "retiredHat";
    ShopModule::SaveSettingsInternal(record);
    ShopModule& shop = *KestTemplate::Shop;
    shop.LoadSettings();
    kest::LogCapture cap;
    Install(Catalogue());
    EXPECT_EQ(shop.GetSaveData().unlockedItems,
              (std::vector<std::string>{"hatA", "retiredHat", "trail0", "hat0", "face0"}));
    EXPECT_EQ(shop.GetSaveData().equippedItems, (std::vector<std::string>{"hatA", "retiredTrail"}));
    EXPECT_EQ(shop.Coins(), 40);
    EXPECT_FALSE(shop.IsCustomizationUnlocked("retiredHat"));
    EXPECT_TRUE(shop.IsCustomizationUnlocked("hatA"));
    EXPECT_EQ(Ids(shop.GetActiveCustomizations()), (std::vector<std::string>{"hatA", "trail0", "face0"}));
    EXPECT_EQ(shop.PurchasedItemCount(), 1);
    EXPECT_EQ(cap.Count(kest::LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Warning, "\"retiredHat\", \"retiredTrail\""));

    shop.IncrementCoins(5);  // a save
    const ShopSaveData saved = ShopModule::LoadSettingsInternal();
    EXPECT_EQ(saved.unlockedItems, shop.GetSaveData().unlockedItems);
    EXPECT_EQ(saved.equippedItems, (std::vector<std::string>{"hatA", "retiredTrail"}));
    // The promised free item is not in the catalogue: another one is promised in its place.
    int current = 0, total = 0;
    const CustomizationItem* promised = shop.GetNextFreeCustomizationItem(false, current, total);
    ASSERT_NE(promised, nullptr);
    EXPECT_NE(promised->ID(), "retiredHat");
}

// The free unlock never promises an item whose look cannot be found, as the random unlock never
// draws one; a promise recorded before the item broke is replaced.
TEST_F(ShopMenuTest, TheFreeUnlockSkipsItemsWithoutTheirLook) {
    for (const bool promisedBefore : {false, true}) {
        SCOPED_TRACE(promisedBefore ? "promised before it broke" : "a fresh promise");
        ShopSaveData record;
        if (promisedBefore) record.nextFreeUnlock = "hatBroken";
        ShopModule::SaveSettingsInternal(record);
        ShopModule& shop = *KestTemplate::Shop;
        shop.LoadSettings();
        // The cheapest locked item, the one the free unlock would pick, has no material.
        auto broken = std::make_unique<CustomizationMaterial>();
        broken->m_ID = "hatBroken";
        broken->m_Price = 10;
        broken->m_materials.push_back({{{}, "materials/does-not-exist"}, 0});
        auto config = std::make_unique<ShopConfiguration>();
        const kest::Ref<CustomizationItem> brokenRef(broken.get());
        config->m_tabs.push_back({"Hat", 0, 1, {}, Item("hat0", 0), {brokenRef, Item("hatA", 100)}});
        items.push_back(std::move(broken));
        configs.push_back(std::move(config));
        {
            kest::LogCapture quiet;  // the broken item's own error
            Install(*configs.back());
        }
        int current = 0, total = 0;
        const CustomizationItem* promised = shop.GetNextFreeCustomizationItem(true, current, total);
        ASSERT_NE(promised, nullptr);
        EXPECT_EQ(promised->ID(), "hatA");
        EXPECT_EQ(shop.GetSaveData().nextFreeUnlock, std::optional<std::string>("hatA"));
    }
}

}  // namespace
