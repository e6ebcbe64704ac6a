// The configuration assets the game ships with load through the resource store and install cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "TempDir.h"
#include "gallery/GalleryModule.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "shop/ShopModule.h"
#include "ui/UITypes.h"

using namespace KestTemplateNamespace;

namespace {

class ShippedConfigurationTest : public ::testing::Test {
protected:
    ShippedConfigurationTest() {
        // The shop's and the gallery's menus build on the UI's menu type.
        rt.RegisterTypes(&RegisterUITypes);
        rt.RegisterTypes(&RegisterGalleryTypes);
        rt.RegisterTypes(&RegisterShopTypes);
    }
    kest::LogCapture cap;
    kest::Engine rt;
    kest::ResourceStore& store = rt.Resources();
};

TEST_F(ShippedConfigurationTest, RegistrationIsComplete) { EXPECT_TRUE(store.Registry().CheckComplete()); }

TEST_F(ShippedConfigurationTest, DefaultGalleryListsTheTenLevels) {
    auto* config = store.Load<GalleryConfiguration>("Default Gallery Config");
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->Levels().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto& level = config->Levels()[static_cast<size_t>(i)];
        // IDs count from 1 while the index counts from 0, so the entry at index 0 must be
        // "level-1".
        EXPECT_EQ(level.ID, "level-" + std::to_string(i + 1));
        ASSERT_TRUE(level.Icon) << level.ID;
        EXPECT_GT(level.Icon->PixelWidth(), 0);
    }
    auto& gallery = rt.CreateObject("Gallery").AddComponent<GalleryModule>();
    gallery.SetConfiguration(config);
    EXPECT_EQ(gallery.Configuration(), config);
    // No level has been chosen yet, so the first one in the list is the active one.
    EXPECT_EQ(gallery.ActiveLevel()->ID, "level-1");
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 0u);
}

TEST_F(ShippedConfigurationTest, DefaultShopHasTabsItemsAndRanks) {
    auto* config = store.Load<ShopConfiguration>("Default Shop Config");
    ASSERT_NE(config, nullptr);
    ASSERT_GE(config->Tabs().size(), 2u);
    EXPECT_EQ(config->Ranks().size(), 4u);
    int randomTabs = 0;
    size_t itemCount = 0;
    std::set<std::string> ids;
    for (const auto& tab : config->Tabs()) {
        if (tab.RandomUnlockPrice > 0) ++randomTabs;
        EXPECT_TRUE(tab.Icon) << tab.Category;
        // An assertion, not an expectation, because the next lines dereference the item.
        ASSERT_TRUE(tab.DefaultItem);
        // Default items carry no positive price, while every item listed in a tab must cost
        // something.
        EXPECT_LE(tab.DefaultItem->Price(), 0);
        ids.insert(tab.DefaultItem->ID());
        for (const auto& item : tab.Items) {
            EXPECT_GT(item->Price(), 0) << item->ID();
            EXPECT_TRUE(item->Icon()) << item->ID();
            ids.insert(item->ID());
            ++itemCount;
        }
    }
    EXPECT_GE(randomTabs, 1);
    EXPECT_GE(itemCount, 12u);
    // The set drops repeats, so a shared ID makes it smaller than the sum. With 2 tabs and 12
    // items, for example, it must hold 14 IDs.
    EXPECT_EQ(ids.size(), itemCount + config->Tabs().size());  // IDs are unique
    for (const auto& rank : config->Ranks()) EXPECT_TRUE(rank.Icon) << rank.Name;

    auto& shop = rt.CreateObject("Shop").AddComponent<ShopModule>();
    shop.SetConfiguration(config);
    EXPECT_EQ(shop.Configuration(), config);
    // With nothing bought or selected, there is one active customization for each tab.
    EXPECT_EQ(shop.GetActiveCustomizations().size(), config->Tabs().size());
    EXPECT_EQ(shop.GetCustomizationByID("skin_cherry")->ObjectName(), "CherrySkin");
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 0u);
}

TEST(ShopItemResourceTest, MissingIconReadsAsNoneNamingFileAndField) {
    // Declared before the engine and so destroyed after it, which keeps the asset directory in
    // place for as long as the engine may read from it.
    TempDir assets;
    std::filesystem::create_directories(assets.path / "resources");
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the engine loads it.
    std::ofstream(assets.path / "resources" / "item.json")
        << R"({"type": "CustomizationItem", "fields": {"m_Icon": {"resource": "sprites/icons/none"}}})";
    kest::RuntimeOptions options;
    options.assetDir = assets.path;
    kest::Engine rt(options);
    rt.RegisterTypes(&RegisterShopTypes);
    kest::LogCapture cap;
    // The item stays usable without its picture; the author is told which file and field.
    CustomizationItem* item = rt.Resources().Load<CustomizationItem>("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_Icon.Get(), nullptr);
    // The fragment joins the end of the file name to a JSON pointer for the field, so the message
    // must locate the bad value and not just mention the missing sprite.
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "item.json' at /fields/m_Icon"));
}

}  // namespace
