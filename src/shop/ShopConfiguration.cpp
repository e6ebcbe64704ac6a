#include "shop/ShopConfiguration.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "shop/AccessoryMesh.h"
#include "shop/ShopMenuUI.h"

namespace KestTemplateNamespace {

// The check runs on the first call and needs a current Runtime only when a scene name is set.
// Later calls return the stored string directly, so an unknown name is logged once.
const std::string& ShopConfiguration::ShopScene() {
    if (shopSceneValidated) return m_shopScene;
    if (!m_shopScene.empty()) {
        const auto& scenes = kest::Runtime::Current().ScenePaths();
        const bool found = std::any_of(scenes.begin(), scenes.end(), [&](const std::string& path) {
            // Build-list entries are paths while m_shopScene is a bare name, so folder and
            // extension are dropped first: a path ending in "Shop.scene" matches "Shop". The
            // comparison is case-sensitive.
            return std::filesystem::path(path).stem().string() == m_shopScene;
        });
        if (!found) {
            kest::Log::Error(kest::Str(
                "KestTemplate.UI has the following 'Shop Scene' but it is not added to the Build Settings: ",
                m_shopScene));
            m_shopScene.clear();
        }
    }
    shopSceneValidated = true;
    return m_shopScene;
}

void ShopConfiguration::UpdatePrices(std::span<const int64_t> prices) {
    for (TabHolder& tab : m_tabs) {
        // The same price list is applied to each tab from its first item on. With two prices and
        // three items the third keeps its price; with three prices and two items the last price is
        // unused.
        const size_t count = std::min(tab.Items.size(), prices.size());
        for (size_t j = 0; j < count; ++j)
            if (CustomizationItem* item = tab.Items[j].Get()) item->UpdatePrice(prices[j]);
    }
}

void ShopConfiguration::GetFreeUnlockProgress(int totalFreeUnlockProgress, int& unlockProgressCurrent,
                                              int& unlockProgressTotal) const {
    // With no intervals there is nothing to split, so the whole total is handed back. The early
    // return also keeps size() - 1 below from wrapping around.
    if (freeUnlockIntervals.empty()) {
        unlockProgressCurrent = totalFreeUnlockProgress;
        unlockProgressTotal = 0;
        return;
    }
    // 64-bit so that negative intervals in the middle cannot overflow the running total.
    int64_t total = totalFreeUnlockProgress;
    // With intervals 4, 8, 12 and a total of 30, the loop takes away 4 and 8, leaving 18 at the
    // last interval. The remainder by 12 then gives 6 of 12.
    const size_t last = freeUnlockIntervals.size() - 1;
    size_t i = 0;
    while (i < last && total - freeUnlockIntervals[i] >= 0) total -= freeUnlockIntervals[i++];
    // The last interval repeats: taking it away again and again is a remainder, which also keeps a
    // huge total read from a save file from costing one step per unit. An interval below 1 would
    // never end the walk, so the total is left as it is there.
    if (i == last && freeUnlockIntervals[last] >= 1 && total >= freeUnlockIntervals[last])
        total %= freeUnlockIntervals[last];
    // Negative intervals make the 64-bit total grow, so it is clamped before it is narrowed to
    // int.
    unlockProgressCurrent = static_cast<int>(
        std::clamp<int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    unlockProgressTotal = freeUnlockIntervals[i];
}

std::optional<std::string> ShopConfiguration::Validate() const {
    if (freeUnlockIntervals.empty()) return std::string("freeUnlockIntervals is empty");
    // back() needs a non-empty vector, which the line above ensures. Only the last interval is
    // checked, because only that one repeats.
    if (freeUnlockIntervals.back() < 1)
        return kest::Str("freeUnlockIntervals ends in ", freeUnlockIntervals.back(),
                         "; its last interval repeats for ever and must be at least 1");
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        const TabHolder& tab = m_tabs[i];
        if (!tab.DefaultItem) return kest::Str("m_tabs[", i, "].DefaultItem is not set");
        for (size_t j = 0; j < tab.Items.size(); ++j)
            if (!tab.Items[j]) return kest::Str("m_tabs[", i, "].Items[", j, "] is not set");
    }
    return std::nullopt;
}

std::string ShopConfiguration::DisplayName() const {
    return ResourceName().empty() ? std::string("(made in code)") : ResourceName();
}

void ShopConfiguration::RegisterFields(kest::FieldRegistry& registry) {
    // The strings are the names the registry knows the fields by, so renaming a C++ member does
    // not require changing its string.
    registry.AddRecordType<TabHolder>("ShopConfiguration.TabHolder")
        .Field("Category", &TabHolder::Category)
        .Field("RandomUnlockPrice", &TabHolder::RandomUnlockPrice)
        .Field("RandomUnlockPriceMultiplier", &TabHolder::RandomUnlockPriceMultiplier)
        .Field("Icon", &TabHolder::Icon)
        .Field("DefaultItem", &TabHolder::DefaultItem)
        .Field("Items", &TabHolder::Items);
    registry.AddRecordType<RankData>("ShopConfiguration.RankData")
        .Field("Name", &RankData::Name)
        .Field("Icon", &RankData::Icon)
        .Field("ProgressToNext", &RankData::ProgressToNext);
    // shopSceneValidated is a run-time flag, not authored.
    registry.AddAssetType<ShopConfiguration>("ShopConfiguration")
        .Field("m_tabs", &ShopConfiguration::m_tabs)
        .Field("m_shopItemWidth", &ShopConfiguration::m_shopItemWidth)
        .Field("m_ranks", &ShopConfiguration::m_ranks)
        .Field("m_maxRankColor", &ShopConfiguration::m_maxRankColor)
        .Field("freeUnlockIntervals", &ShopConfiguration::freeUnlockIntervals)
        .Field("m_autoSaveFreeUnlockProgress", &ShopConfiguration::m_autoSaveFreeUnlockProgress)
        .Field("m_shopScene", &ShopConfiguration::m_shopScene)
        .Field("m_videoAdForCoinsAmountRemoteKey", &ShopConfiguration::m_videoAdForCoinsAmountRemoteKey)
        .Field("m_videoAdForCoinsDefaultAmount", &ShopConfiguration::m_videoAdForCoinsDefaultAmount);
}

void RegisterShopTypes(kest::ResourceStore& store) {
    ShopConfiguration::RegisterFields(store.Registry());
    CustomizationItem::RegisterFields(store.Registry());
    // The accessory models that scene-object items place are made of it.
    AccessoryMesh::RegisterFields(store.Registry());
    ShopMenuUI::RegisterFields(store.Registry());
}

}  // namespace KestTemplateNamespace
