// ShopModule: the player's wallet and wardrobe: the coin balance (64-bit, never below 0), the
// unlocked items, the worn item of each category and the progress toward the next free item. Every
// coin earned or spent goes through IncrementCoins; every question about owned or worn items is
// answered here. One instance lives on its own kept-alive object under the template root and is
// reached as KestTemplate::Shop.
//
// Order: the record ("configuration.dat" in the data folder, or a fresh one) is loaded in Awake,
// before any configuration exists, so nothing is worn until the template root installs a
// ShopConfiguration; SetConfiguration then restores the worn items and counts the purchases. Saves are
// synchronous; a failed save is logged and the in-memory record keeps the change for the next save.
//
// This file holds the shop's state; the shop menu (tabs, grid, purchases) belongs to the same
// component and builds on the fields marked as the menu's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "persistence/SaveRecords.h"
#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "runtime/core/CallbackList.h"
#include "shop/CustomizationItem.h"
#include "shop/ShopConfiguration.h"
#include "shop/ShopTab.h"

namespace KestTemplateNamespace {

class ShopModule : public kest::Component {
public:
    using SaveData = ShopSaveData;
    using ItemList = std::vector<kest::Ref<CustomizationItem>>;
    // Subscribers get the live worn list, not a copy.
    using ShopCustomizationChangedDelegate = kest::CallbackList<ItemList&>;

    static constexpr const char* SAVE_FILE_NAME = "configuration.dat";

    void Awake() override;

    // ---- read-only properties ----------------------------------------------------------------
    int64_t Coins() const { return saveData.coins; }
    ShopConfiguration* Configuration() const { return configuration.Get(); }
    // The configuration's validated shop scene; empty without a configuration.
    std::string ShopScene() const;
    // The configuration's flag; without a configuration, its default (true).
    bool AutoSaveFreeUnlockProgress() const;
    const SaveData& GetSaveData() const { return saveData; }
    int PurchasedItemCount() const { return purchasedItemCount; }
    int TotalPurchasableItemCount() const { return totalPurchasableItemCount; }
    static std::filesystem::path SavePath();

    // ---- operations --------------------------------------------------------------------------
    // Installs the catalogue. A configuration that fails ShopConfiguration::Validate is refused with
    // an error naming the asset and the field, and the previous configuration stays.
    void SetConfiguration(kest::Ref<ShopConfiguration> configuration);

    // Adds `amount` (negative to spend), never going below 0 nor past the largest balance; saves
    // when asked and raises IncrementCoinEvent. An amount of 0 does nothing at all.
    void IncrementCoins(int64_t amount, bool saveChanges = true);

    // True for a free item (price 0 or less) or one whose ID is recorded.
    bool IsCustomizationUnlocked(kest::Ref<CustomizationItem> customizationItem) const;
    bool IsCustomizationUnlocked(std::string_view customizationItemID) const;
    // Every item of the tab's Items is unlocked (the default item does not count).
    bool AreAllCustomizationsUnlocked(int tabIndex) const;
    void UnlockCustomizationItem(kest::Ref<CustomizationItem> customizationItem, bool saveSettings = true);
    void UnlockAllCustomizationItems();
    // Makes the item the worn one of its category; with saveChanges records the worn list and saves.
    void EquipCustomizationItem(kest::Ref<CustomizationItem> customizationItem, bool saveChanges = true);
    // Raises OnCustomizationChanged with the worn list.
    void RefreshCustomization();

    // The live worn list: the owned selection plus any preview of the open shop.
    ItemList& GetActiveCustomizations() { return activePlayerCustomizations; }
    CustomizationItem* GetActiveCustomization(std::string_view category) const;
    // For every tab of that category in tab order: its default item, then its items.
    ItemList GetAllCustomizations(std::string_view category) const;
    // The first item of any tab's Items with that ID; default items are not searched.
    CustomizationItem* GetCustomizationByID(std::string_view id) const;
    // The rank reached by the purchases so far and the purchases made inside it.
    void GetRankProgress(int& rankIndex, int& rankProgress) const;

    void SaveSettings();
    void LoadSettings();
    // Deletes the save file and loads again (a fresh record).
    void ResetSettings();
    // False (logged) when the file could not be written; the previous file is then left whole.
    static bool SaveSettingsInternal(const SaveData& saveData);
    static SaveData LoadSettingsInternal();

    // Events.
    ShopCustomizationChangedDelegate OnCustomizationChanged;  // the worn list changed
    kest::CallbackList<> IncrementCoinEvent;                        // IncrementCoins changed the balance

private:
    void DestroyTabButtons();
    static void RemoveCategory(ItemList& list, const std::string& category);

    float itemAspectRatio = 1;
    kest::Ref<ShopConfiguration> configuration;
    std::unordered_set<std::string> unlockedItemsSet;
    int32_t purchasedItemCount = 0;
    int32_t totalPurchasableItemCount = 0;
    ItemList cachedPlayerCustomizations;  // the owned selection, to undo previews
    ItemList activePlayerCustomizations;  // what the player's object shows now
    SaveData saveData;
    // Menu state: one button per tab, made by the menu.
    std::vector<kest::Ref<ShopTab>> shopTabs;
};

}  // namespace KestTemplateNamespace
