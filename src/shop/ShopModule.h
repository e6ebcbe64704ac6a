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
// The shop menu (ShopMenu.cpp: tabs, grid, preview, purchases, the random unlock, the rank display
// and the rewarded-ad buttons) belongs to the same component. Its references are authored on the
// module's object and all optional: a module without a menu still keeps the wallet and wardrobe.
// The menu is opened and closed only through the UI module (Show/Hide of the ShopMenu element, whose
// hooks call OnShopOpening/OnShopClosing). While a random unlock plays, tab taps, item taps and
// purchases are ignored; closing the shop stops it (the purchase stands, unequipped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "persistence/SaveRecords.h"
#include "runtime/assets/Curve.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"
#include "shop/CustomizationItem.h"
#include "shop/ShopConfiguration.h"
#include "shop/ShopItem.h"
#include "shop/ShopTab.h"

namespace kest {
class Animator;
class Button;
class CanvasGroup;
class FieldRegistry;
class GridLayout;
class Image;
class RectTransform;
class ScrollView;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class AdsModule;

class ShopModule : public kest::Component {
public:
    using SaveData = ShopSaveData;
    using ItemList = std::vector<kest::Ref<CustomizationItem>>;
    // Subscribers get the live worn list, not a copy.
    using ShopCustomizationChangedDelegate = kest::CallbackList<ItemList&>;
    using ShopActiveTabChangedDelegate = kest::CallbackList<const ShopConfiguration::TabHolder&>;
    using CloseShopHandlerDelegate = std::function<bool()>;

    static constexpr const char* SAVE_FILE_NAME = "configuration.dat";

    // Menu fields (all optional references into the shop menu).
    kest::Ref<kest::ObjectTemplate> shopTabTemplate;   // a ShopTab cell, copied once per tab
    kest::Ref<kest::ObjectTemplate> shopItemTemplate;  // a ShopItem cell, copied as the grid needs
    kest::Ref<kest::RectTransform> background;         // the panel; tab buttons layer around it
    kest::Ref<kest::ScrollView> itemsScrollView;
    kest::Ref<kest::RectTransform> tabsHolder;
    kest::Ref<kest::GridLayout> itemsHolder;
    kest::Ref<kest::Button> closeButton;
    kest::Ref<kest::Button> buyButton;
    kest::Ref<kest::CanvasGroup> buyButtonCanvasGroup;  // added at creation
    kest::Ref<kest::Button> watchVideoAdButton;
    kest::Ref<kest::Button> watchVideoAdForCoinsButton;
    kest::Ref<kest::Text> watchVideoAdForCoinsButtonText;
    kest::Ref<kest::Text> coinsText;
    kest::Ref<kest::Text> buyButtonLabelText;
    kest::Ref<kest::Text> buyButtonPriceText;
    kest::Ref<kest::RectTransform> selectedItemHighlight;
    kest::Ref<kest::Sprite> tabActiveSprite, tabInactiveSprite;
    kest::Color lockedItemColor{0.25f, 0.25f, 0.3f, 1};
    kest::Curve randomUnlockSwapCurve;
    kest::Ref<kest::SceneObject> rankProgressRoot;
    kest::Ref<kest::Image> rankIcon;
    kest::Ref<kest::Text> rankText;
    kest::Ref<kest::Image> nextRankProgress;
    kest::Ref<kest::Animator> rankUpAnim;
    kest::Ref<kest::CanvasGroup> shopCanvasGroup;

    static constexpr const char* RANK_UP_STATE = "ShopRankUpText";
    static constexpr float RANK_UP_SPEED = 1.5313935f;  // progress steps per second: 0.653 s a step
    static constexpr int MIN_RANDOM_UNLOCK_HOPS = 15;

    void Awake() override;
    void Start() override;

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
    // an error naming the asset and the field, and the previous configuration stays. IDs in the record
    // that the catalogue does not have stay in it (logged once) and are ignored by every query.
    void SetConfiguration(kest::Ref<ShopConfiguration> configuration);

    // Adds `amount` (negative to spend), never going below 0 nor past the largest balance; saves
    // when asked and raises IncrementCoinEvent. An amount of 0 does nothing at all.
    void IncrementCoins(int64_t amount, bool saveChanges = true);

    // An item whose look cannot be found: shown locked, never sold, drawn by a random unlock or given
    // by the free unlock.
    bool IsBroken(const CustomizationItem* item) const { return item && brokenItems.contains(item); }
    // True for a free item (price 0 or less) or one whose ID is recorded. By ID: recorded, and not an
    // ID the installed catalogue lacks.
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

    // ---- the menu (ShopMenu.cpp) ----------------------------------------------------------------
    void OnShopOpening();  // the ShopMenu show hook
    void OnShopClosing();  // the ShopMenu hide hook: takes back previews of items not owned, saves
    void ReturnToMainMenu();
    void OnTabClicked(int index);
    void SetActiveTab(int tabIndex);
    const ShopConfiguration::TabHolder* GetActiveTab() const;
    int SelectedTab() const { return selectedTab; }
    bool IsSelectedTabUsingRandomUnlock() const;
    kest::Color LockedItemColor() const { return lockedItemColor; }
    // Selects a cell (null clears the selection) and previews its item on the player.
    void OnShopItemClicked(ShopItem* item);
    // One purchase; false only when it was refused (nothing selected, too few coins).
    bool BuyItem(bool viaVideoAd);
    void RefreshBuyButtons();
    void SetBuyButtonPrice(int64_t price);
    // The item a random unlock of the selected tab would give (cheaper is likelier), or none.
    CustomizationItem* GetRandomUnlockItem();
    int64_t CalculateRandomUnlockPrice() const;
    // The free-unlock step of the next-unlock panel: advances the progress and unlocks the promised
    // item when an interval completes; the promised item, or none when everything is owned.
    CustomizationItem* GetNextFreeCustomizationItem(bool shouldProgress, int& unlockProgressCurrent,
                                                    int& unlockProgressTotal);
    // Draws the rank badge, name, bar colour and (when asked) the bar's fill.
    void UpdateRank(bool updateRankProgressbar);

    const std::vector<kest::Ref<ShopItem>>& ShopItems() const { return shopItems; }
    int ShopItemCount() const { return shopItemCount; }
    ShopItem* SelectedItem() const { return selectedItem.Get(); }
    const std::vector<kest::Ref<ShopTab>>& ShopTabs() const { return shopTabs; }
    bool IsRandomUnlockRunning() const { return static_cast<bool>(randomUnlockRoutine); }
    bool IsInitialized() const { return initialized; }
    int32_t VideoAdReward() const { return videoAdReward; }
    // The number of hops a random unlock makes over `cellCount` cells onto the cell at 1-based
    // position `targetPosition`: the smallest multiple of the count that is at least 15, plus the
    // position, so that the last hop lands on the target.
    static int RandomUnlockHopCount(int cellCount, int targetPosition);

    // Events.
    ShopCustomizationChangedDelegate OnCustomizationChanged;  // the worn list changed
    kest::CallbackList<> IncrementCoinEvent;                  // IncrementCoins changed the balance
    ShopActiveTabChangedDelegate OnActiveTabChanged;          // another tab was selected
    CloseShopHandlerDelegate CloseShopHandler;                // takes over the way out when true

    static void RegisterFields(kest::FieldRegistry& registry);

private:
    void PrepareMenu();
    void CelebrateUnlock(ShopItem& cell);
    void BuildTabButton(size_t index);
    void OnBuyButtonClicked();
    void OnWatchVideoAdButtonClicked();
    void OnWatchVideoAdForCoinsButtonClicked();
    // The first steps of a tap on a watch-ad button: the ads module when a rewarded ad can be shown
    // (with the neutral click unless the tab unlocks at random), else null after the button's
    // not-available feedback and the negative click.
    AdsModule* AdsForWatchButton(const kest::Ref<kest::Button>& button);
    void OnCloseButtonClicked();
    void ShowCoins();
    void RefreshAdButtons();
    void EnsureCells(int count);
    bool RewardedAdAvailable() const;
    int ActiveLevelIndex() const;
    kest::Routine CheckForRewardedAdAvailabilityRoutine();
    kest::Routine UnlockRandomItemRoutine(kest::Ref<CustomizationItem> unlockedItem);
    kest::Routine RankUpRoutine(int progressCurrent, int progressTotal);
    void PlaceHighlight(ShopItem& cell);
    void ScrollIntoView(ShopItem& cell);
    void DestroyTabButtons();
    void FindBrokenItem(const ShopConfiguration& config, const CustomizationItem& item);
    // Notes the record's IDs that the catalogue does not have in unknownItems (one warning naming them
    // all); the record keeps them.
    void ReportUnknownItems(const ShopConfiguration& config);
    static void RemoveCategory(ItemList& list, const std::string& category);

    float itemAspectRatio = 1;
    kest::Ref<ShopConfiguration> configuration;
    std::unordered_set<std::string> unlockedItemsSet;
    // IDs of the record that the installed catalogue lacks: kept, saved, answered for by no query.
    std::unordered_set<std::string> unknownItems;
    int32_t purchasedItemCount = 0;
    int32_t totalPurchasableItemCount = 0;
    ItemList cachedPlayerCustomizations;  // the owned selection, to undo previews
    ItemList activePlayerCustomizations;  // what the player's object shows now
    SaveData saveData;
    // Menu state.
    bool initialized = false;
    std::vector<kest::Ref<ShopTab>> shopTabs;  // one button per tab, made by SetConfiguration
    bool rewardedAdsEnabled = false;
    bool useNormalVideoAdButton = false;
    bool useVideoAdForCoinsButton = false;
    int32_t videoAdReward = 0;
    std::vector<kest::Ref<ShopItem>> shopItems;  // every cell made so far, reused across tabs
    int32_t shopItemCount = 0;
    int32_t selectedTab = 0;
    kest::Ref<ShopItem> selectedItem;
    kest::RoutineHandle videoAdCheckAvailabilityRoutine;
    kest::RoutineHandle randomUnlockRoutine;
    bool adAvailableShown = false;
    std::unordered_set<const CustomizationItem*>
        brokenItems;  // found by SetConfiguration  // what the ad buttons show since the last poll
};

}  // namespace KestTemplateNamespace
