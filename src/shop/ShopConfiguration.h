// ShopConfiguration: the shop's whole catalogue as one configuration asset, loaded by name ("Default
// Shop Config", or "ShopConfiguration" to override it) and handed to ShopModule::SetConfiguration by
// the template root: the tabs (a category each, with a default item, the items for sale and an
// optional random-unlock price), the ranks climbed by buying, the free-unlock intervals, the coins of
// a rewarded ad and an optional scene that hosts the shop.
// Authored fields are public with their defaults. At run time the shop module fills each item's
// category, the first ShopScene read validates m_shopScene, and UpdatePrices changes prices in memory.
// Owned by the resource store (or whoever made it); the module keeps a Ref.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/assets/Asset.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/render/Texture.h"
#include "shop/CustomizationItem.h"

namespace kest {
class FieldRegistry;
class ResourceStore;
}

namespace KestTemplateNamespace {

class ShopConfiguration : public kest::Asset {
public:
    struct TabHolder {
        std::string Category;  // copied into every item of the tab
        // Above 0: a random-unlock tab at this base price; otherwise the player picks single items.
        int64_t RandomUnlockPrice = 0;
        // Applied to the random-unlock price once per priced item of the tab already unlocked.
        double RandomUnlockPriceMultiplier = 1;
        kest::Ref<kest::Sprite> Icon;
        // Owned by every player; worn when nothing else of the category is. Not part of Items.
        kest::Ref<CustomizationItem> DefaultItem;
        std::vector<kest::Ref<CustomizationItem>> Items;
    };

    struct RankData {
        std::string Name;
        kest::Ref<kest::Sprite> Icon;
        int32_t ProgressToNext = 0;  // purchases that lead from this rank to the next
    };

    std::vector<TabHolder> m_tabs;
    float m_shopItemWidth = 150;
    std::vector<RankData> m_ranks;  // ascending; empty hides the rank display
    kest::Color m_maxRankColor{1, 0.92156863f, 0.015686275f, 1};
    // Progress steps for each successive free item; the last entry repeats for ever.
    std::vector<int32_t> freeUnlockIntervals{4, 8, 12};
    bool m_autoSaveFreeUnlockProgress = true;
    std::string m_shopScene;  // empty: the shop is a menu of the current scene
    bool shopSceneValidated = false;
    std::string m_videoAdForCoinsAmountRemoteKey = "shop_reward";
    int32_t m_videoAdForCoinsDefaultAmount = 500;

    const std::vector<TabHolder>& Tabs() const { return m_tabs; }
    float ShopItemWidth() const { return m_shopItemWidth; }
    const std::vector<RankData>& Ranks() const { return m_ranks; }
    kest::Color MaxRankColor() const { return m_maxRankColor; }
    bool AutoSaveFreeUnlockProgress() const { return m_autoSaveFreeUnlockProgress; }
    const std::string& VideoAdForCoinsRemoteKey() const { return m_videoAdForCoinsAmountRemoteKey; }
    int32_t VideoAdForCoinsDefaultAmount() const { return m_videoAdForCoinsDefaultAmount; }

    // The shop scene, checked once against the scenes of the build list: a name that is not among
    // them is logged and then answered as empty.
    const std::string& ShopScene();

    // Gives Items[j] of every tab the price prices[j], as far as both reach; default items keep theirs.
    void UpdatePrices(std::span<const int64_t> prices);

    // Splits a running total of free-unlock progress into the progress inside the current interval
    // and that interval's length.
    void GetFreeUnlockProgress(int totalFreeUnlockProgress, int& unlockProgressCurrent,
                               int& unlockProgressTotal) const;

    // What makes this configuration unusable, naming the field, or nullopt when it can be installed.
    std::optional<std::string> Validate() const;

    // How log messages name this asset: its resource name, or "(made in code)".
    std::string DisplayName() const;

    // Registers "ShopConfiguration" and its tab and rank records with the field registry (the item
    // types register with CustomizationItem::RegisterFields).
    static void RegisterFields(kest::FieldRegistry& registry);
};

// The shop's registration list, for Runtime::RegisterTypes: the configuration, its records, the
// item types with theirs, and AccessoryMesh (the accessory models' mesh).
void RegisterShopTypes(kest::ResourceStore& store);

}  // namespace KestTemplateNamespace
