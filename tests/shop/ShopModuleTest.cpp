/*
 * Exercises ShopModule without its menu, mostly through the record it keeps on disk. A test
 * typically writes a record, creates a module that loads it, installs a small catalogue, changes
 * something and then compares the module's state with the decoded file. All modules use the same
 * save path, so a record must be written before its module is created, and tests that create
 * several modules write or remove the file between rounds. Failure cases also check the log and
 * that earlier data survives.
 */
#include "shop/ShopModule.h"

#include <gtest/gtest.h>

#include <limits>

#include "persistence/SaveCodec.h"
#include "persistence/SaveFaults.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/storage/FileIo.h"

using namespace KestTemplateNamespace;

namespace {

// Fixture with a bare engine and catalogues made in code. It owns the items and configurations,
// because the tabs and the module only refer to them.
class ShopModuleTest : public ::testing::Test {
protected:
    CustomizationItem* Item(const std::string& id, int64_t price) {
        items.push_back(std::make_unique<CustomizationItem>());
        items.back()->m_ID = id;
        items.back()->m_Price = price;
        return items.back().get();
    }
    // Tab "Hat" (default hat0, items hatA 100, hatB 300) and tab "Trail" (default trail0, trailA 200).
    ShopConfiguration& TwoTabs() {
        auto config = std::make_unique<ShopConfiguration>();
        config->m_tabs.push_back({"Hat", 0, 1, {}, Item("hat0", 0), {Item("hatA", 100), Item("hatB", 300)}});
        config->m_tabs.push_back({"Trail", 0, 1, {}, Item("trail0", 0), {Item("trailA", 200)}});
        configs.push_back(std::move(config));
        return *configs.back();
    }
    // The saved record is loaded while the component is created, and the configuration is
    // installed afterwards. Without a configuration the module still handles coins, which is all
    // that IncrementCoins needs.
    ShopModule& Create(ShopConfiguration* config = nullptr) {
        auto& module = rt.CreateObject("Shop").AddComponent<ShopModule>();
        if (config) module.SetConfiguration(config);
        return module;
    }
    ShopSaveData SavedRecord() const {
        // A missing file is decoded as empty bytes. If decoding fails, the expectation below
        // reports it and the caller gets an empty record, so the test can run on to its other
        // checks.
        auto decoded = DecodeShop(kest::ReadFile(ShopModule::SavePath()).value_or(std::vector<uint8_t>{}));
        EXPECT_TRUE(decoded.Ok()) << decoded.error;
        return decoded.record.value_or(ShopSaveData{});
    }
    static std::vector<std::string> Ids(const ShopModule::ItemList& list) {
        std::vector<std::string> ids;
        for (const auto& item : list) ids.push_back(item->ID());
        return ids;
    }
    bool SaveFileExists() const { return std::filesystem::exists(ShopModule::SavePath()); }

    kest::Engine rt;
    std::vector<std::unique_ptr<CustomizationItem>> items;
    std::vector<std::unique_ptr<ShopConfiguration>> configs;
};

TEST_F(ShopModuleTest, FirstStartWearsAndRecordsTheDefaultItems) {
    auto& shop = Create(&TwoTabs());
    EXPECT_EQ(Ids(shop.GetActiveCustomizations()), (std::vector<std::string>{"hat0", "trail0"}));
    EXPECT_EQ(shop.GetSaveData().unlockedItems, (std::vector<std::string>{"hat0", "trail0"}));
    // Defaults are recorded as unlocked but do not count as purchases. The three purchasable items
    // are hatA, hatB and trailA.
    EXPECT_EQ(shop.PurchasedItemCount(), 0);
    EXPECT_EQ(shop.TotalPurchasableItemCount(), 3);
    EXPECT_EQ(shop.Coins(), 0);
    EXPECT_EQ(shop.GetActiveCustomization("Trail")->Category(), "Trail");  // categories come from the tab
    EXPECT_FALSE(SaveFileExists());  // the defaults go out with the next save
}

TEST_F(ShopModuleTest, RecordedWornItemIsRestoredOrFallsBackToTheDefault) {
    ShopSaveData record;
    // The catalogue does not know retired-trail, so the Trail category falls back to trail0 while
    // hatB is kept.
    record.equippedItems = {"hatB", "retired-trail"};
    record.unlockedItems = {"hatB"};
    ShopModule::SaveSettingsInternal(record);

    auto& shop = Create(&TwoTabs());
    EXPECT_EQ(Ids(shop.GetActiveCustomizations()), (std::vector<std::string>{"hatB", "trail0"}));
    EXPECT_EQ(shop.PurchasedItemCount(), 1);
}

TEST_F(ShopModuleTest, IncrementCoins) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t balance, amount;
        bool save;
        int64_t expected;
        bool saved, raised;
    };
    // The balance is clamped at both ends: 300 - 500 gives 0, and adding 10 to kMax - 5 gives kMax
    // instead of overflowing. An amount of 0 neither saves nor raises the event, even when saving
    // is asked for.
    const Case cases[] = {
        {300, 0, true, 300, false, false},   // nothing at all
        {300, -500, true, 0, true, true},    // a spend past the balance leaves 0
        {100, 50, false, 150, false, true},  // the event is raised without saving too
        {kMax - 5, 10, true, kMax, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        ShopSaveData record;
        record.coins = c.balance;
        ShopModule::SaveSettingsInternal(record);
        auto& shop = Create();
        // The module has already read the file, so it can go. If one exists later, IncrementCoins
        // wrote it.
        std::filesystem::remove(ShopModule::SavePath());
        int raised = 0;
        shop.IncrementCoinEvent.AddListener([&] { ++raised; });

        shop.IncrementCoins(c.amount, c.save);
        EXPECT_EQ(shop.Coins(), c.expected);
        EXPECT_EQ(SaveFileExists(), c.saved);
        if (c.saved) {
            EXPECT_EQ(SavedRecord().coins, c.expected);
        }
        EXPECT_EQ(raised, c.raised ? 1 : 0);
    }
}

TEST_F(ShopModuleTest, UnlockRules) {
    auto& shop = Create(&TwoTabs());
    CustomizationItem* freeItem = Item("freebie", 0);
    CustomizationItem* hatA = shop.GetCustomizationByID("hatA");
    CustomizationItem* hatB = shop.GetCustomizationByID("hatB");
    struct Case {
        CustomizationItem* item;
        bool saveSettings;
        bool recorded, saved;
    };
    // The order matters, as all rows share one module. hatA is first unlocked without saving; the
    // next row asks to save, but nothing new is unlocked, so no file is written.
    const Case cases[] = {
        {freeItem, true, false, false},  // free items count as unlocked and are never recorded
        {hatA, false, true, false},
        {hatA, true, false, false},      // already unlocked
        {hatB, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->ID());
        std::filesystem::remove(ShopModule::SavePath());
        const size_t before = shop.GetSaveData().unlockedItems.size();
        shop.UnlockCustomizationItem(c.item, c.saveSettings);
        EXPECT_EQ(shop.GetSaveData().unlockedItems.size(), before + (c.recorded ? 1 : 0));
        EXPECT_EQ(SaveFileExists(), c.saved);
        EXPECT_TRUE(shop.IsCustomizationUnlocked(c.item));
    }
    EXPECT_FALSE(shop.IsCustomizationUnlocked("freebie"));  // by ID only recorded items count
    // The table has unlocked hatA and hatB, which completes tab 0. Tab 1 still lacks trailA.
    EXPECT_TRUE(shop.AreAllCustomizationsUnlocked(0));
    EXPECT_FALSE(shop.AreAllCustomizationsUnlocked(1));
}

TEST_F(ShopModuleTest, EquipReplacesTheItemOfTheSameCategory) {
    auto& shop = Create(&TwoTabs());
    shop.EquipCustomizationItem(shop.GetCustomizationByID("hatA"), true);
    // The worn hat is removed and the new one appended, so hatA comes after trail0 instead of
    // taking the place of hat0.
    EXPECT_EQ(Ids(shop.GetActiveCustomizations()), (std::vector<std::string>{"trail0", "hatA"}));
    EXPECT_EQ(SavedRecord().equippedItems, (std::vector<std::string>{"trail0", "hatA"}));

    // Removes the file from the first equip, so that the check below can tell whether the second
    // one saved.
    std::filesystem::remove(ShopModule::SavePath());
    shop.EquipCustomizationItem(shop.GetCustomizationByID("hatB"), false);
    EXPECT_EQ(Ids(shop.GetActiveCustomizations()), (std::vector<std::string>{"trail0", "hatB"}));
    EXPECT_EQ(shop.GetActiveCustomization("Hat")->ID(), "hatB");
    EXPECT_FALSE(SaveFileExists());

    std::vector<std::string> announced;
    shop.OnCustomizationChanged.AddListener([&](ShopModule::ItemList& worn) {
        // Compares addresses: listeners receive the module's own list, so a change they make to it
        // would change what is worn.
        EXPECT_EQ(&worn, &shop.GetActiveCustomizations());  // the live list, not a copy
        announced = Ids(worn);
    });
    shop.RefreshCustomization();
    EXPECT_EQ(announced, (std::vector<std::string>{"trail0", "hatB"}));
}

TEST_F(ShopModuleTest, RankProgress) {
    auto config = std::make_unique<ShopConfiguration>();
    ShopConfiguration::TabHolder tab{"Hat", 0, 1, {}, Item("hat0", 0), {}};
    for (int i = 0; i < 16; ++i) tab.Items.push_back(Item("hat" + std::to_string(i + 1), 10));
    config->m_tabs.push_back(tab);
    // The ranks need 3, 5 and 8 purchases, 16 in all, which matches the number of items. Four
    // purchases fill rank 0 and leave 1 in rank 1, and eight are 3 + 5 and start rank 2 at 0. With
    // all 16 the index is 3, one past the last rank, so callers must check it before using it.
    config->m_ranks = {{"A", {}, 3}, {"B", {}, 5}, {"C", {}, 8}};

    struct Case {
        int purchases, rankIndex, rankProgress;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{4, 1, 1}, Case{8, 2, 0}, Case{16, 3, 0}}) {
        ShopSaveData record;
        // Only the purchased hats are recorded. The default hat0 is unlocked at installation and
        // does not add to the rank.
        for (int i = 0; i < c.purchases; ++i) record.unlockedItems.push_back("hat" + std::to_string(i + 1));
        ShopModule::SaveSettingsInternal(record);
        auto& shop = Create(config.get());
        int rankIndex = -1, rankProgress = -1;
        shop.GetRankProgress(rankIndex, rankProgress);
        EXPECT_EQ(rankIndex, c.rankIndex) << c.purchases;
        EXPECT_EQ(rankProgress, c.rankProgress) << c.purchases;
    }
}

TEST_F(ShopModuleTest, CatalogueQueries) {
    ShopConfiguration& config = TwoTabs();
    // A second tab with the same category name. The query joins both in tab order, with each tab's
    // default ahead of its items.
    config.m_tabs.push_back({"Hat", 0, 1, {}, Item("hat0b", 0), {Item("hatC", 50)}});
    auto& shop = Create(&config);
    EXPECT_EQ(Ids(shop.GetAllCustomizations("Hat")), (std::vector<std::string>{"hat0", "hatA", "hatB", "hat0b", "hatC"}));
    EXPECT_EQ(shop.GetCustomizationByID("hat0"), nullptr);  // default items are not searched
    EXPECT_EQ(shop.GetCustomizationByID("hatC")->Category(), "Hat");
}

TEST_F(ShopModuleTest, UnreadableFileOfAnotherRecordIsLoggedKeptAndReplaced) {
    // A gallery record where the shop's belongs.
    const std::vector<uint8_t> wrong = EncodeGallery(GallerySaveData{});
    ASSERT_TRUE(kest::WriteFileAtomic(ShopModule::SavePath(), wrong));

    // Loading happens inside Create, so the capture must already be running.
    kest::LogCapture cap;
    auto& shop = Create(&TwoTabs());
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                             kest::Str("Could not load the shop record from \"", ShopModule::SavePath().string(),
                                       "\": ", DecodeShop(wrong).error, "; starting from a fresh record")));
    // The unreadable bytes are kept unchanged in a separate copy, so the next save may overwrite
    // the original path without losing them.
    EXPECT_EQ(kest::ReadFile(kest::DamagedCopyPath(ShopModule::SavePath())), wrong);

    shop.IncrementCoins(75);
    EXPECT_EQ(SavedRecord().coins, 75);
}

TEST_F(ShopModuleTest, FailedSaveKeepsThePreviousFileWhole) {
    for (const SaveFault& fault : SaveFaults()) {
        SCOPED_TRACE(fault.name);
        auto& shop = Create(&TwoTabs());
        shop.IncrementCoins(10);
        const auto before = kest::ReadFile(ShopModule::SavePath());
        kest::LogCapture cap;
        // Only the second save runs under the fault. The file must keep the bytes holding 10
        // coins, while the module still counts 10 + 500 = 510 in memory.
        fault.run(rt.DataDir(), [&] { shop.IncrementCoins(500); });
        EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "Could not save the shop record: "));
        EXPECT_EQ(kest::ReadFile(ShopModule::SavePath()), before);
        EXPECT_EQ(shop.Coins(), 510);
        // The next round creates a new module on the same path. With the file left in place it
        // would start from 10 coins and end at 520 instead of 510.
        std::filesystem::remove(ShopModule::SavePath());
    }
}

TEST_F(ShopModuleTest, UnusableConfigurationsAreRefusedAndThePreviousOneStays) {
    auto& shop = Create(&TwoTabs());
    ShopConfiguration* installed = shop.Configuration();
    struct Case {
        std::function<void(ShopConfiguration&)> breakIt;
        const char* problem;
    };
    // Each row breaks one thing in an otherwise usable catalogue, so the message can be matched
    // exactly. Items[2] is the entry added after hatA and hatB.
    const Case cases[] = {
        {[](ShopConfiguration& c) { c.freeUnlockIntervals.clear(); }, "freeUnlockIntervals is empty"},
        {[](ShopConfiguration& c) { c.freeUnlockIntervals = {4, 0}; },
         "freeUnlockIntervals ends in 0; its last interval repeats for ever and must be at least 1"},
        {[](ShopConfiguration& c) { c.m_tabs[1].DefaultItem = nullptr; }, "m_tabs[1].DefaultItem is not set"},
        {[](ShopConfiguration& c) { c.m_tabs[0].Items.push_back(nullptr); }, "m_tabs[0].Items[2] is not set"},
    };
    for (const Case& c : cases) {
        ShopConfiguration& candidate = TwoTabs();
        c.breakIt(candidate);
        kest::LogCapture cap;
        shop.SetConfiguration(&candidate);
        EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                                 kest::Str("ShopConfiguration \"(made in code)\" was not installed: ", c.problem)))
            << c.problem;
        // The pointer is compared after every refusal, so a bad candidate must leave the installed
        // configuration in place.
        EXPECT_EQ(shop.Configuration(), installed);
    }
}

}  // namespace
