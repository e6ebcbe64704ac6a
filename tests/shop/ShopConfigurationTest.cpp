/*
 * Checks the rules that a ShopConfiguration can work out from its own fields. The tests fill the
 * public fields directly, call one method and compare the results, so no shop module or menu is
 * involved. Free unlock progress and prices are plain calculations, while the scene lookup is also
 * judged by what it logs.
 */
#include "shop/ShopConfiguration.h"

#include <gtest/gtest.h>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"

using namespace KestTemplateNamespace;

TEST(ShopConfigurationTest, FreeUnlockProgress) {
    struct Case {
        std::vector<int32_t> intervals;
        int total, current, length;
    };
    const Case cases[] = {
        {{4, 8, 12}, 0, 0, 4},   {{4, 8, 12}, 3, 3, 4},   {{4, 8, 12}, 4, 0, 8},
        {{4, 8, 12}, 11, 7, 8},  {{4, 8, 12}, 12, 0, 12}, {{4, 8, 12}, 24, 0, 12},
        {{4, 8, 12}, 30, 6, 12}, {{4, 8, 12}, 36, 0, 12}, {{5}, 0, 0, 5},
        {{5}, 7, 2, 5},          {{5}, 10, 0, 5},
        // A huge total from a save file costs no more than a small one.
        {{4, 8, 12}, 2'000'000'000, (2'000'000'000 - 12) % 12, 12},
    };
    ShopConfiguration config;
    for (const Case& c : cases) {
        config.freeUnlockIntervals = c.intervals;
        // Starts from -1, which no row expects, so an output left unwritten fails. A total of 30
        // uses up 4 and 8, leaving 18; the last interval then repeats, so 18 % 12 gives 6 of 12.
        int current = -1, length = -1;
        config.GetFreeUnlockProgress(c.total, current, length);
        EXPECT_EQ(current, c.current) << c.total;
        EXPECT_EQ(length, c.length) << c.total;
    }
}

TEST(ShopConfigurationTest, UpdatePricesByPositionLeavesDefaultItems) {
    std::vector<std::unique_ptr<CustomizationItem>> items;
    auto make = [&](int64_t price) {
        items.push_back(std::make_unique<CustomizationItem>());
        items.back()->m_Price = price;
        return items.back().get();
    };
    ShopConfiguration config;
    config.m_tabs.push_back({"A", 0, 1, {}, make(0), {make(1), make(1), make(1), make(1), make(1)}});
    config.m_tabs.push_back({"B", 0, 1, {}, make(0), {make(1), make(1)}});
    const int64_t prices[] = {10, 20, 30};
    // Each tab starts again at the first price. Tab A has two items more than there are prices and
    // these keep 1; tab B leaves the 30 unused.
    config.UpdatePrices(prices);

    std::vector<int64_t> a, b;
    for (const auto& item : config.m_tabs[0].Items) a.push_back(item->Price());
    for (const auto& item : config.m_tabs[1].Items) b.push_back(item->Price());
    EXPECT_EQ(a, (std::vector<int64_t>{10, 20, 30, 1, 1}));
    EXPECT_EQ(b, (std::vector<int64_t>{10, 20}));
    EXPECT_EQ(config.m_tabs[0].DefaultItem->Price(), 0);
}

TEST(ShopConfigurationTest, UnknownShopSceneIsReportedOnceAndReadAsEmpty) {
    kest::Engine rt;
    ShopConfiguration config;
    config.m_shopScene = "ShopRoom";
    kest::LogCapture cap;
    EXPECT_EQ(config.ShopScene(), "");
    EXPECT_EQ(config.ShopScene(), "");
    // Both calls return an empty name, but the second must not log again.
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 1u);
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                             "KestTemplate.UI has the following 'Shop Scene' but it is not added to the Build "
                             "Settings: ShopRoom"));
}
