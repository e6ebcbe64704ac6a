#include "shop/ShopModule.h"

#include <algorithm>
#include <limits>

#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveRecordLimits.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

namespace KestTemplateNamespace {
namespace {

// Passed to the load, clamp, store and delete helpers alike, so they all refer to the record by
// one name.
constexpr std::string_view kRecordName = "shop record";

}  // namespace

void ShopModule::Awake() {
    cachedPlayerCustomizations.reserve(4);
    activePlayerCustomizations.reserve(4);
    PrepareMenu();
    LoadSettings();
}

std::string ShopModule::ShopScene() const {
    ShopConfiguration* config = configuration.Get();
    return config ? config->ShopScene() : std::string();
}

// Without a configuration the answer is true, so progress is saved by default.
bool ShopModule::AutoSaveFreeUnlockProgress() const {
    const ShopConfiguration* config = configuration.Get();
    return config ? config->AutoSaveFreeUnlockProgress() : true;
}

std::filesystem::path ShopModule::SavePath() { return kest::Runtime::Current().DataDir() / SAVE_FILE_NAME; }

// ---- configuration -----------------------------------------------------------------------------

void ShopModule::SetConfiguration(kest::Ref<ShopConfiguration> newConfiguration) {
    ShopConfiguration* config = newConfiguration.Get();
    if (!config || config == configuration.Get()) return;
    if (auto problem = config->Validate()) {
        // Content that cannot play as authored: recorded so the host can end the run.
        const std::string message =
            kest::Str("ShopConfiguration \"", config->DisplayName(), "\" was not installed: ", *problem);
        kest::Log::Error(message);
        kest::RecordContentRefusal(message);
        return;
    }

    ReportUnknownItems(*config);
    brokenItems.clear();
    activePlayerCustomizations.clear();
    purchasedItemCount = 0;
    totalPurchasableItemCount = 0;

    DestroyTabButtons();
    configuration = newConfiguration;
    if (shopTabs.size() != config->m_tabs.size()) shopTabs.assign(config->m_tabs.size(), kest::Ref<ShopTab>());

    const auto& equipped = saveData.equippedItems;
    for (size_t tabIndex = 0; tabIndex < config->m_tabs.size(); ++tabIndex) {
        ShopConfiguration::TabHolder& tab = config->m_tabs[tabIndex];
        CustomizationItem& defaultItem = *tab.DefaultItem.Get();
        defaultItem.m_Category = tab.Category;
        for (const auto& item : tab.Items) item->m_Category = tab.Category;
        BuildTabButton(tabIndex);
        for (const auto& item : tab.Items) FindBrokenItem(*config, *item);

        // The first item of the tab that the record lists as worn; one per tab.
        auto worn = std::find_if(tab.Items.begin(), tab.Items.end(), [&](const kest::Ref<CustomizationItem>& item) {
            return std::find(equipped.begin(), equipped.end(), item->m_ID) != equipped.end();
        });
        activePlayerCustomizations.push_back(worn != tab.Items.end() ? *worn : tab.DefaultItem);

        totalPurchasableItemCount += static_cast<int32_t>(tab.Items.size());
        purchasedItemCount += static_cast<int32_t>(
            std::count_if(tab.Items.begin(), tab.Items.end(),
                          [&](const kest::Ref<CustomizationItem>& item) { return unlockedItemsSet.contains(item->m_ID); }));

        // Every player owns the default item; recorded here, written with the next save.
        if (unlockedItemsSet.insert(defaultItem.m_ID).second) saveData.unlockedItems.push_back(defaultItem.m_ID);

        if (!tab.Items.empty())
            if (const kest::Sprite* icon = tab.Items.front()->m_Icon.Get(); icon && icon->PixelWidth() > 0)
                itemAspectRatio = icon->PixelHeight() / icon->PixelWidth();
    }
}

// Logs and remembers an item that lacks an asset. The set holds plain pointers into the
// configuration's items, which is why SetConfiguration empties it before switching.
void ShopModule::FindBrokenItem(const ShopConfiguration& config, const CustomizationItem& item) {
    const std::string field = item.MissingAssetField();
    if (field.empty()) return;
    brokenItems.insert(&item);
    kest::Log::Error(kest::Str("ShopConfiguration \"", config.DisplayName(), "\": item \"", item.m_ID, "\" (",
                               item.ResourceName().empty() ? std::string("made in code") : item.ResourceName(),
                               ") has nothing at ", field, "; it is shown locked and cannot be bought"));
}

void ShopModule::ReportUnknownItems(const ShopConfiguration& config) {
    std::unordered_set<std::string> known;
    for (const auto& tab : config.m_tabs) {
        known.insert(tab.DefaultItem->m_ID);
        for (const auto& item : tab.Items) known.insert(item->m_ID);
    }
    unknownItems.clear();
    std::string named;
    auto collect = [&](const std::string& id) {
        if (known.contains(id) || !unknownItems.insert(id).second) return;
        named += (named.empty() ? "\"" : ", \"") + id + "\"";
    };
    for (const std::string& id : saveData.unlockedItems) collect(id);
    for (const std::string& id : saveData.equippedItems) collect(id);
    if (saveData.nextFreeUnlock && !saveData.nextFreeUnlock->empty()) collect(*saveData.nextFreeUnlock);
    if (named.empty()) return;
    // A catalogue that lacks an item for one release must not cost the player what they bought: the
    // IDs stay in the record (and in every save) and no query answers for them.
    kest::Log::Warning(kest::Str("The shop record names items that ShopConfiguration \"",
                                 config.DisplayName(),
                                 "\" does not have; they stay in the record and are ignored: ", named));
}

// Leaves the references in shopTabs as they are and skips empty slots, so the caller has to resize
// or refill the list afterwards.
void ShopModule::DestroyTabButtons() {
    for (const kest::Ref<ShopTab>& tab : shopTabs)
        if (ShopTab* button = tab.Get()) kest::Runtime::Current().Destroy(button->GetSceneObject());
}

// ---- coins -------------------------------------------------------------------------------------

void ShopModule::IncrementCoins(int64_t amount, bool saveChanges) {
    // A zero amount neither saves nor raises the event.
    if (amount == 0) return;
    int64_t coins = 0;
    // On overflow the sum is unusable, so the sign of the amount picks the limit: the largest
    // int64 for a gain, 0 for a loss.
    if (__builtin_add_overflow(saveData.coins, amount, &coins))
        coins = amount > 0 ? std::numeric_limits<int64_t>::max() : 0;
    // The balance stops at zero: 30 coins with an amount of -50 gives -20, stored as 0. The caller
    // is not told that the full amount was not covered, so it must check the balance first.
    saveData.coins = std::max<int64_t>(coins, 0);
    if (saveChanges) SaveSettings();
    IncrementCoinEvent.Invoke();
}

// ---- unlocking and equipping -------------------------------------------------------------------

bool ShopModule::IsCustomizationUnlocked(kest::Ref<CustomizationItem> customizationItem) const {
    const CustomizationItem* item = customizationItem.Get();
    if (!item) return false;
    // An item priced at zero or less is unlocked even when its id is not recorded.
    return item->m_Price <= 0 || unlockedItemsSet.contains(item->m_ID);
}

bool ShopModule::IsCustomizationUnlocked(std::string_view customizationItemID) const {
    const std::string id(customizationItemID);
    return unlockedItemsSet.contains(id) && !unknownItems.contains(id);
}

bool ShopModule::AreAllCustomizationsUnlocked(int tabIndex) const {
    const ShopConfiguration* config = configuration.Get();
    if (!config || tabIndex < 0 || static_cast<size_t>(tabIndex) >= config->m_tabs.size()) {
        kest::Log::Error(kest::Str("AreAllCustomizationsUnlocked: there is no tab ", tabIndex));
        return false;
    }
    const auto& items = config->m_tabs[static_cast<size_t>(tabIndex)].Items;
    // True for a tab without items; the default item is not consulted.
    return std::all_of(items.begin(), items.end(),
                       [&](const kest::Ref<CustomizationItem>& item) { return IsCustomizationUnlocked(item); });
}

// Takes no coins; charging is up to the caller. Items already unlocked, including free ones,
// return early, which keeps duplicates out of the list and means free items are not recorded here.
void ShopModule::UnlockCustomizationItem(kest::Ref<CustomizationItem> customizationItem, bool saveSettings) {
    const CustomizationItem* item = customizationItem.Get();
    if (!item) {
        kest::Log::Error("UnlockCustomizationItem was called without an item");
        return;
    }
    if (IsCustomizationUnlocked(customizationItem)) return;
    saveData.unlockedItems.push_back(item->m_ID);
    unlockedItemsSet.insert(item->m_ID);
    if (saveSettings) SaveSettings();
}

void ShopModule::UnlockAllCustomizationItems() {
    const ShopConfiguration* config = configuration.Get();
    if (!config) {
        // Without a catalogue this would only erase the recorded items.
        kest::Log::Error("Call SetConfiguration before UnlockAllCustomizationItems!");
        return;
    }
    saveData.unlockedItems.clear();
    for (const auto& tab : config->m_tabs)
        for (const auto& item : tab.Items) saveData.unlockedItems.push_back(item->m_ID);
    unlockedItemsSet.clear();
    unlockedItemsSet.insert(saveData.unlockedItems.begin(), saveData.unlockedItems.end());
    SaveSettings();
}

void ShopModule::RemoveCategory(ItemList& list, const std::string& category) {
    // Runs from the back so that an erase shifts only entries already visited. Null entries go
    // too, whatever the category.
    for (size_t i = list.size(); i-- > 0;) {
        const CustomizationItem* worn = list[i].Get();
        if (!worn || worn->m_Category == category) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ShopModule::EquipCustomizationItem(kest::Ref<CustomizationItem> customizationItem, bool saveChanges) {
    const CustomizationItem* item = customizationItem.Get();
    if (!item) {
        kest::Log::Error("EquipCustomizationItem was called without an item");
        return;
    }
    // Clearing the category before adding keeps one worn item per category in both lists.
    RemoveCategory(cachedPlayerCustomizations, item->m_Category);
    cachedPlayerCustomizations.push_back(customizationItem);
    RemoveCategory(activePlayerCustomizations, item->m_Category);
    activePlayerCustomizations.push_back(customizationItem);
    // Without a save the record keeps its previous worn list, so a later save of coins alone will
    // not include this item.
    if (!saveChanges) return;
    saveData.equippedItems.clear();
    // Writes the whole active list, so items equipped earlier without saving are recorded now as
    // well.
    for (const auto& worn : activePlayerCustomizations) saveData.equippedItems.push_back(worn->m_ID);
    SaveSettings();
}

// Equipping does not raise this event itself; callers invoke this once their changes are done.
void ShopModule::RefreshCustomization() { OnCustomizationChanged.Invoke(activePlayerCustomizations); }

// ---- catalogue queries -------------------------------------------------------------------------

CustomizationItem* ShopModule::GetActiveCustomization(std::string_view category) const {
    for (const auto& worn : activePlayerCustomizations)
        if (CustomizationItem* item = worn.Get(); item && item->m_Category == category) return item;
    return nullptr;
}

// The default item comes first within its tab. The result is empty for an unknown category or
// without a configuration.
ShopModule::ItemList ShopModule::GetAllCustomizations(std::string_view category) const {
    ItemList all;
    const ShopConfiguration* config = configuration.Get();
    if (!config) return all;
    for (const auto& tab : config->m_tabs) {
        if (tab.Category != category) continue;
        all.push_back(tab.DefaultItem);
        all.insert(all.end(), tab.Items.begin(), tab.Items.end());
    }
    return all;
}

// Searches tab.Items only, so the id of a default item returns null unless it is also listed
// there.
CustomizationItem* ShopModule::GetCustomizationByID(std::string_view id) const {
    const ShopConfiguration* config = configuration.Get();
    if (!config) return nullptr;
    for (const auto& tab : config->m_tabs)
        for (const auto& item : tab.Items)
            if (item && item->m_ID == id) return item.Get();
    return nullptr;
}

void ShopModule::GetRankProgress(int& rankIndex, int& rankProgress) const {
    rankIndex = 0;
    rankProgress = purchasedItemCount;
    const ShopConfiguration* config = configuration.Get();
    if (!config) return;
    const auto& ranks = config->m_ranks;
    // Spends the purchased count rank by rank. With 7 purchases and ranks needing 3 and 5, the
    // first takes 3 and leaves 4, which is below 5: index 1, progress 4. Once all ranks are
    // passed, the index equals the number of ranks, so callers must check it before using it as a
    // subscript.
    while (static_cast<size_t>(rankIndex) < ranks.size() &&
           rankProgress >= ranks[static_cast<size_t>(rankIndex)].ProgressToNext) {
        rankProgress -= ranks[static_cast<size_t>(rankIndex)].ProgressToNext;
        ++rankIndex;
    }
}

// ---- save file ---------------------------------------------------------------------------------

void ShopModule::SaveSettings() { SaveSettingsInternal(saveData); }

void ShopModule::LoadSettings() {
    saveData = LoadSettingsInternal();
    // Clamping precedes the set fill, so the set is built from the list as clamped.
    ClampLoadedRecord(saveData, kRecordName);
    unlockedItemsSet.insert(saveData.unlockedItems.begin(), saveData.unlockedItems.end());
}

void ShopModule::ResetSettings() {
    DeleteSaveFile(SavePath(), kRecordName);
    LoadSettings();
}

bool ShopModule::SaveSettingsInternal(const SaveData& record) {
    const std::vector<uint8_t> bytes = EncodeShop(record);
    return StoreSaveFile(SavePath(), kRecordName, bytes);
}

ShopModule::SaveData ShopModule::LoadSettingsInternal() {
    return LoadSaveRecord<SaveData>(SavePath(), kRecordName, &DecodeShop);
}

}  // namespace KestTemplateNamespace
