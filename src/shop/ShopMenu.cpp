// The shop menu half of ShopModule: opening and closing, tabs, the item grid with its preview, the
// buy and rewarded-ad buttons, purchases, the random unlock and its price, the free unlock, the rank
// display and the two shows (random-unlock hops, rank-up).
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/DelayManager.h"
#include "base/ModuleRegistry.h"
#include "gallery/GalleryModule.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {

void PlayClick(AudioModule::ButtonState state) {
    if (AudioModule* audio = ModuleRegistry::Audio.Get()) audio->PlayButtonClickAudio(state);
}

// An item the player now owns: bought, or drawn by the random unlock once its hops have ended.
void PlayUnlockSound() {
    if (AudioModule* audio = ModuleRegistry::Audio.Get()) audio->PlaySound(AudioModule::Sound::Unlock);
}

// Writes a number into a label without allocating once the label has held a number that long.
void WriteNumber(kest::Text* label, int64_t value, const char* prefix = "") {
    if (!label) return;
    // At most 8 prefix characters are copied, which leaves 24 for the number. A 64-bit value takes
    // 20 at most, so to_chars cannot run out of room.
    char buffer[32];
    char* out = buffer;
    while (*prefix && out < buffer + 8) *out++ = *prefix++;
    out = std::to_chars(out, buffer + sizeof buffer, value).ptr;
    label->SetCharacters(buffer, static_cast<size_t>(out - buffer));
}

// Accepts null, so callers can pass an unassigned widget reference directly.
void SetObjectActive(kest::Component* component, bool active) {
    if (component) component->GetSceneObject().SetActive(active);
}

bool ObjectActive(const kest::Component* component) {
    return component && component->GetSceneObject().ActiveSelf();
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------------

void ShopModule::PrepareMenu() {
    // Listeners are added here and not removed, so this has to run once per menu; a second run
    // would make each click act twice.
    if (kest::Button* buy = buyButton.Get()) {
        kest::SceneObject& object = buy->GetSceneObject();
        kest::CanvasGroup* group = object.GetComponent<kest::CanvasGroup>();
        // SetBuyButtonPrice dims the button through this group, so one is added when the button
        // was built without it.
        buyButtonCanvasGroup =
            kest::Ref<kest::CanvasGroup>(group ? group : &object.AddComponent<kest::CanvasGroup>());
        buy->onClick.AddListener([this] { OnBuyButtonClicked(); });
    }
    if (kest::Button* ad = watchVideoAdButton.Get())
        ad->onClick.AddListener([this] { OnWatchVideoAdButtonClicked(); });
    if (kest::Button* ad = watchVideoAdForCoinsButton.Get())
        ad->onClick.AddListener([this] { OnWatchVideoAdForCoinsButtonClicked(); });
    if (kest::Button* close = closeButton.Get())
        close->onClick.AddListener([this] { OnCloseButtonClicked(); });
    // The authored active state of both ad buttons tells whether the menu offers them at all. It
    // has to be read before the menu starts switching the buttons on and off, since later code
    // shows them only when these flags are set.
    useNormalVideoAdButton = ObjectActive(watchVideoAdButton.Get());
    useVideoAdForCoinsButton = ObjectActive(watchVideoAdForCoinsButton.Get());
    shopItems.reserve(32);
}

void ShopModule::Start() {
    const AdsModule* ads = ModuleRegistry::Ads.Get();
    rewardedAdsEnabled = ads && ads->AdsEnabled();
}

// Makes the button for one tab and stores it at shopTabs[index], so shopTabs must already be long
// enough. Nothing is built without a template, a holder and a configuration.
void ShopModule::BuildTabButton(size_t index) {
    const kest::ObjectTemplate* tabTemplate = shopTabTemplate.Get();
    kest::RectTransform* holder = tabsHolder.Get();
    ShopConfiguration* config = configuration.Get();
    if (!tabTemplate || !holder || !config) return;
    kest::SceneObject* copy = tabTemplate->Instantiate(&holder->GetTransform());
    ShopTab* tab = copy ? copy->GetComponent<ShopTab>() : nullptr;
    if (!tab) {
        kest::Log::Error(
            "ShopModule: shopTabTemplate has no ShopTab component; the tab buttons are not built");
        // The copy already hangs under the holder, so it has to be destroyed or it would stay
        // visible as a button that does nothing.
        if (copy) kest::Runtime::Current().Destroy(*copy);
        return;
    }
    shopTabs[index] = kest::Ref<ShopTab>(tab);
    if (kest::Image* icon = tab->m_icon.Get()) icon->sprite = config->m_tabs[index].Icon;
    if (kest::Button* button = tab->m_button.Get()) {
        // The index is captured by value, because the listener runs long after this call has
        // returned.
        const int tabIndex = static_cast<int>(index);
        button->onClick.AddListener([this, tabIndex] {
            OnTabClicked(tabIndex);
            PlayClick(AudioModule::ButtonState::Neutral);
        });
    }
    copy->GetTransform().SetSiblingIndex(0);
    if (kest::RectTransform* rect = kest::RectTransform::Of(*copy)) {
        // Each tab gets an equal share of the holder's width through its anchors. With four tabs,
        // index 1 spans 0.25 to 0.5. The horizontal place therefore does not depend on the sibling
        // order set above.
        const float n = static_cast<float>(config->m_tabs.size());
        rect->anchorMin.x = static_cast<float>(index) / n;
        rect->anchorMax.x = static_cast<float>(index + 1) / n;
    }
}

// ---- opening and closing -------------------------------------------------------------------------

void ShopModule::OnShopOpening() {
    ShopConfiguration* config = configuration.Get();
    if (!config) {
        kest::Log::Error("Call SetConfiguration before displaying the Shop!");
        ReturnToMainMenu();
        return;
    }
    ShowCoins();
    cachedPlayerCustomizations.assign(activePlayerCustomizations.begin(), activePlayerCustomizations.end());

    if (!initialized) {
        initialized = true;
        const float w = config->ShopItemWidth();
        const kest::Vec2 cell(w, w * itemAspectRatio);
        if (kest::GridLayout* grid = itemsHolder.Get()) grid->cellSize = cell;
        if (kest::RectTransform* highlight = selectedItemHighlight.Get()) highlight->SetSize(cell);
        const AnalyticsModule* analytics = ModuleRegistry::Analytics.Get();
        videoAdReward = analytics ? analytics->GetRemoteIntValue(config->VideoAdForCoinsRemoteKey(),
                                                                 config->VideoAdForCoinsDefaultAmount())
                                  : config->VideoAdForCoinsDefaultAmount();
        WriteNumber(watchVideoAdForCoinsButtonText.Get(), videoAdReward, "+");
        const bool ranks = !config->Ranks().empty();
        if (kest::SceneObject* root = rankProgressRoot.Get()) root->SetActive(ranks);
        if (ranks) UpdateRank(true);
    }
    // Asked again at every opening as well as before the first frame: an ad provider may be attached
    // after the shop started.
    if (const AdsModule* ads = ModuleRegistry::Ads.Get()) rewardedAdsEnabled = ads->AdsEnabled();
    // Without rewarded ads the button is hidden, from the first opening on; with them but no ad to
    // show it stays, greyed (RefreshAdButtons), so the player sees the offer is not there now.
    SetObjectActive(watchVideoAdForCoinsButton.Get(), rewardedAdsEnabled && useVideoAdForCoinsButton);
    adAvailableShown = RewardedAdAvailable();
    RefreshAdButtons();
    if (rewardedAdsEnabled && !videoAdCheckAvailabilityRoutine)
        videoAdCheckAvailabilityRoutine = StartRoutine(CheckForRewardedAdAvailabilityRoutine());
    OnTabClicked(selectedTab);
}

void ShopModule::OnShopClosing() {
    if (randomUnlockRoutine) StopRoutine(randomUnlockRoutine);
    if (videoAdCheckAvailabilityRoutine) StopRoutine(videoAdCheckAvailabilityRoutine);
    randomUnlockRoutine = {};
    videoAdCheckAvailabilityRoutine = {};

    bool changed = false;
    for (size_t i = activePlayerCustomizations.size(); i-- > 0;) {
        const kest::Ref<CustomizationItem>& worn = activePlayerCustomizations[i];
        if (IsCustomizationUnlocked(worn)) continue;
        const std::string category = worn ? worn->m_Category : std::string();
        auto owned = std::find_if(
            cachedPlayerCustomizations.begin(), cachedPlayerCustomizations.end(),
            [&](const kest::Ref<CustomizationItem>& item) { return item && item->m_Category == category; });
        if (owned != cachedPlayerCustomizations.end())
            activePlayerCustomizations[i] = *owned;
        else
            activePlayerCustomizations.erase(activePlayerCustomizations.begin() +
                                             static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    saveData.equippedItems.clear();
    for (const auto& worn : activePlayerCustomizations)
        if (worn) saveData.equippedItems.push_back(worn->m_ID);
    if (changed) OnCustomizationChanged.Invoke(activePlayerCustomizations);
    SaveSettings();
    // Purchases take coins without IncrementCoinEvent; the coin labels outside the shop catch up here.
    if (UIModule* ui = ModuleRegistry::UI.Get()) ui->SetTotalCoins(saveData.coins, false);
}

void ShopModule::ReturnToMainMenu() {
    if (CloseShopHandler && CloseShopHandler()) return;
    UIModule* ui = ModuleRegistry::UI.Get();
    if (!ui) return;
    ShopConfiguration* config = configuration.Get();
    const std::string scene = config ? config->ShopScene() : std::string();
    if (!config || (!scene.empty() && kest::Runtime::Current().ActiveScene().Name() == scene)) {
        ui->Hide(UIElementType::ShopMenu, 0.25f, 0);
        ui->StartRoutine(ui->FadeToSceneRoutine(ui->ShopPrecedingSceneIndex(), 0.25f));
        return;
    }
    ui->Hide(UIElementType::ShopMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    ui->Show(UIElementType::MainMenu, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0.25f, 0);
}

void ShopModule::OnCloseButtonClicked() {
    const UIModule* ui = ModuleRegistry::UI.Get();
    if (!ui || !ui->IsVisible(UIElementType::ShopMenu)) return;
    ReturnToMainMenu();
    PlayClick(AudioModule::ButtonState::Neutral);
}

void ShopModule::ShowCoins() {
    WriteNumber(coinsText.Get(), saveData.coins);
}

// ---- tabs and cells ------------------------------------------------------------------------------

void ShopModule::SetActiveTab(int tabIndex) {
    if (!configuration || shopTabs.empty()) return;
    const int n = static_cast<int>(shopTabs.size());
    // Wraps in both directions, so callers can step with +1 and -1. With four tabs, -1 gives -1 %
    // 4 = -1, then 3; an index of 4 gives 0. The second remainder brings results that were already
    // positive back into range.
    OnTabClicked(((tabIndex % n) + n) % n);
}

// The pointer leads into the configuration's own tab list and is valid only while that list and
// the configuration stay as they are. Callers must handle null, which stands for no configuration
// or an index outside the tabs.
const ShopConfiguration::TabHolder* ShopModule::GetActiveTab() const {
    const ShopConfiguration* config = configuration.Get();
    if (!config || selectedTab < 0 || static_cast<size_t>(selectedTab) >= config->m_tabs.size())
        return nullptr;
    return &config->m_tabs[static_cast<size_t>(selectedTab)];
}

bool ShopModule::IsSelectedTabUsingRandomUnlock() const {
    const ShopConfiguration::TabHolder* tab = GetActiveTab();
    return tab && tab->RandomUnlockPrice > 0;
}

// Grows the pool of cells to the requested count and never shrinks it. OnTabClicked hides the
// cells a shorter tab does not need, so switching tabs creates objects only when a tab is longer
// than any before.
void ShopModule::EnsureCells(int count) {
    const kest::ObjectTemplate* cellTemplate = shopItemTemplate.Get();
    kest::GridLayout* grid = itemsHolder.Get();
    while (static_cast<int>(shopItems.size()) < count && cellTemplate && grid) {
        kest::SceneObject* copy = cellTemplate->Instantiate(&grid->GetTransform());
        ShopItem* cell = copy ? copy->GetComponent<ShopItem>() : nullptr;
        if (!cell) {
            kest::Log::Error("ShopModule: shopItemTemplate has no ShopItem component; the grid stays empty");
            if (copy) kest::Runtime::Current().Destroy(*copy);
            // Returning is required: the list did not grow, so the loop condition would stay true
            // and the same failure would repeat without end.
            return;
        }
        if (kest::Button* button = copy->GetComponent<kest::Button>()) {
            // The listener reads the item from the cell at click time, so it stays correct when
            // the cell is refilled for another tab. A Ref is captured rather than a raw pointer
            // because the listener may outlive this call by far.
            kest::Ref<ShopItem> ref(cell);
            button->onClick.AddListener([this, ref] {
                OnShopItemClicked(ref.Get());
                PlayClick(AudioModule::ButtonState::Neutral);
            });
        }
        shopItems.push_back(kest::Ref<ShopItem>(cell));
    }
}

void ShopModule::OnTabClicked(int index) {
    // The random-unlock show walks over the cells of the current tab, so switching tabs is blocked
    // until it has ended.
    if (randomUnlockRoutine) return;
    ShopConfiguration* config = configuration.Get();
    if (!config || index < 0 || static_cast<size_t>(index) >= config->m_tabs.size()) return;
    const bool tabChanged = index != selectedTab;
    selectedTab = index;
    const ShopConfiguration::TabHolder& tab = config->m_tabs[static_cast<size_t>(index)];
    // Raised after selectedTab has been set, so a subscriber that asks for the active tab gets the
    // new one. Clicking the current tab again refills the cells without raising the event.
    if (tabChanged) OnActiveTabChanged.Invoke(tab);

    // The active tab is placed directly after the background and the others before it, so the
    // active one is drawn over the panel's edge and the rest behind it.
    const int backgroundIndex = background ? background->GetTransform().SiblingIndex() : 0;
    for (size_t i = 0; i < shopTabs.size(); ++i) {
        ShopTab* button = shopTabs[i].Get();
        if (!button) continue;
        const bool active = static_cast<int>(i) == index;
        if (kest::Image* image = button->m_background.Get())
            image->sprite = active ? tabActiveSprite : tabInactiveSprite;
        // The tabs share the holder's parent layer only when the holder is the background's sibling.
        if (background && button->GetTransform().Parent() == background->GetTransform().Parent())
            button->GetTransform().SetSiblingIndex(active ? backgroundIndex + 1
                                                          : std::max(backgroundIndex - 1, 0));
    }
    // Clears the old selection before the cells change their items. On a single-purchase tab this
    // also hides the buy and ad buttons, which come back only if the cell selected below can be
    // bought.
    OnShopItemClicked(nullptr);

    // One extra cell is for the default item, which takes cell 0. Items[k] is therefore shown by
    // cell k + 1: a tab with five items uses six cells.
    shopItemCount = static_cast<int32_t>(tab.Items.size()) + 1;
    EnsureCells(shopItemCount);
    ShopItem* worn = nullptr;
    const bool showPrice = tab.RandomUnlockPrice <= 0;
    for (size_t i = 0; i < shopItems.size(); ++i) {
        ShopItem* cell = shopItems[i].Get();
        if (!cell) continue;
        if (static_cast<int>(i) >= shopItemCount) {
            cell->GetSceneObject().SetActive(false);
            continue;
        }
        const kest::Ref<CustomizationItem>& item = i == 0 ? tab.DefaultItem : tab.Items[i - 1];
        cell->GetSceneObject().SetActive(true);
        // An item whose assets cannot be found is shown locked and without a price even if the
        // player owns it, because it cannot be put on.
        const bool broken = IsBroken(item.Get());
        cell->Initialize(item.Get(), IsCustomizationUnlocked(item) && !broken, showPrice && !broken);
        if (std::find(activePlayerCustomizations.begin(), activePlayerCustomizations.end(), item) !=
            activePlayerCustomizations.end())
            worn = cell;
    }
    // The highlight rides on the cell it frames, so it needs no placed grid: no layout rebuild here.
    if (worn) OnShopItemClicked(worn);
    if (kest::Text* label = buyButtonLabelText.Get()) label->SetText(showPrice ? "BUY" : "RANDOM UNLOCK");
    // This acts on random-unlock tabs only. On the other tabs the button state was already settled
    // by the selection calls above.
    RefreshBuyButtons();
    if (kest::ScrollView* scroll = itemsScrollView.Get()) scroll->SetVerticalNormalizedPosition(1);
}

// Moves the one shared highlight to a cell. It changes neither the selection nor the outfit, which
// is why the random-unlock show can use it for its hops.
void ShopModule::PlaceHighlight(ShopItem& cell) {
    kest::RectTransform* highlight = selectedItemHighlight.Get();
    if (!highlight) return;
    highlight->GetSceneObject().SetActive(true);
    // The frame rides on the cell, drawn over the cell's own graphics and scrolled with it.
    highlight->GetTransform().SetParent(&cell.GetTransform(), false);
    // The highlight is already a child at this point and is included in ChildCount, so the last
    // valid index is the count minus one.
    highlight->GetTransform().SetSiblingIndex(static_cast<int>(cell.GetTransform().ChildCount()) - 1);
    // Anchors at opposite corners with a zero size delta make the frame exactly as large as the
    // cell, whatever size the grid gives it.
    highlight->anchorMin = kest::Vec2(0, 0);
    highlight->anchorMax = kest::Vec2(1, 1);
    highlight->pivot = kest::Vec2(0.5f, 0.5f);
    highlight->sizeDelta = kest::Vec2(0, 0);
    highlight->SetAnchoredPosition(kest::Vec2(0, 0));
}

void ShopModule::OnShopItemClicked(ShopItem* cell) {
    if (randomUnlockRoutine) return;
    const bool single = !IsSelectedTabUsingRandomUnlock();
    if (!cell) {
        selectedItem.Reset();
        if (single) {
            SetObjectActive(buyButton.Get(), false);
            SetObjectActive(watchVideoAdButton.Get(), false);
        }
        if (kest::RectTransform* highlight = selectedItemHighlight.Get())
            highlight->GetSceneObject().SetActive(false);
        return;
    }
    selectedItem = kest::Ref<ShopItem>(cell);
    CustomizationItem* item = cell->CustomizationItem();
    const bool locked = !cell->IsUnlocked();
    if (single) {
        // A catalogue item whose look cannot be found is shown locked and cannot be bought.
        const bool buyable = locked && item && item->m_Price > 0 && !IsBroken(item);
        SetObjectActive(buyButton.Get(), buyable);
        SetObjectActive(watchVideoAdButton.Get(), buyable && rewardedAdsEnabled && useNormalVideoAdButton);
        if (buyable) SetBuyButtonPrice(item->m_Price);
        RefreshAdButtons();
    }
    PlaceHighlight(*cell);
    if (!item || IsBroken(item)) return;
    // Re-selecting what is already worn changes nothing, so subscribers are not woken for it.
    if (std::find(activePlayerCustomizations.begin(), activePlayerCustomizations.end(),
                  kest::Ref<CustomizationItem>(item)) != activePlayerCustomizations.end())
        return;
    RemoveCategory(activePlayerCustomizations, item->m_Category);
    activePlayerCustomizations.push_back(kest::Ref<CustomizationItem>(item));
    OnCustomizationChanged.Invoke(activePlayerCustomizations);
}

// ---- buy buttons ---------------------------------------------------------------------------------

void ShopModule::RefreshBuyButtons() {
    if (!IsSelectedTabUsingRandomUnlock()) return;
    const bool all = AreAllCustomizationsUnlocked(selectedTab);
    SetObjectActive(buyButton.Get(), !all);
    SetObjectActive(watchVideoAdButton.Get(), !all && rewardedAdsEnabled && useNormalVideoAdButton);
    if (!all) SetBuyButtonPrice(CalculateRandomUnlockPrice());
    RefreshAdButtons();
}

void ShopModule::SetBuyButtonPrice(int64_t price) {
    WriteNumber(buyButtonPriceText.Get(), price);
    // A price equal to the balance is affordable. Too expensive an item leaves the button visible
    // but dimmed and not clickable, so the player can still read the price.
    const bool affordable = saveData.coins >= price;
    if (kest::Button* buy = buyButton.Get()) buy->interactable = affordable;
    if (kest::CanvasGroup* group = buyButtonCanvasGroup.Get()) group->alpha = affordable ? 1.0f : 0.75f;
}

bool ShopModule::RewardedAdAvailable() const {
    AdsModule* ads = ModuleRegistry::Ads.Get();
    return rewardedAdsEnabled && ads && ads->IsRewardedAdAvailable();
}

// Both ad buttons are greyed (not interactable, dimmed) while no rewarded ad can be shown.
void ShopModule::RefreshAdButtons() {
    // The buttons follow the stored adAvailableShown, not a fresh query, so both show the same
    // state. Callers that want a new answer must update the field first.
    for (kest::Button* button : {watchVideoAdButton.Get(), watchVideoAdForCoinsButton.Get()}) {
        if (!button) continue;
        button->interactable = adAvailableShown;
        kest::SceneObject& object = button->GetSceneObject();
        // A group is looked up but not added. A button without one still becomes unclickable, only
        // without the dimming.
        kest::CanvasGroup* group = object.GetComponent<kest::CanvasGroup>();
        if (group) group->alpha = adAvailableShown ? 1.0f : 0.45f;
    }
}

kest::Routine ShopModule::CheckForRewardedAdAvailabilityRoutine() {
    // The loop has no end of its own; OnShopClosing stops it through the stored handle. Polling
    // twice a second means a button can lag behind the real state by about half a second.
    while (true) {
        const bool available = RewardedAdAvailable();
        if (available != adAvailableShown) {
            adAvailableShown = available;
            RefreshAdButtons();
        }
        co_await kest::WaitSeconds{0.5f};
    }
}

int ShopModule::ActiveLevelIndex() const {
    const GalleryModule* gallery = ModuleRegistry::Gallery.Get();
    return gallery ? gallery->ActiveLevelIndex() : 0;
}

void ShopModule::OnBuyButtonClicked() {
    // A successful purchase on a random-unlock tab makes no sound here, because the hops of the
    // show play their own clicks and a positive one at the end.
    if (!BuyItem(false))
        PlayClick(AudioModule::ButtonState::Negative);
    else if (!IsSelectedTabUsingRandomUnlock())
        PlayClick(AudioModule::ButtonState::Positive);
    // Each random unlock can raise the price of the next or exhaust the tab, so the button is
    // brought up to date after the attempt.
    RefreshBuyButtons();
}

AdsModule* ShopModule::AdsForWatchButton(const kest::Ref<kest::Button>& button) {
    AdsModule* ads = ModuleRegistry::Ads.Get();
    if (!ads || !RewardedAdAvailable()) {
        if (kest::Button* b = button.Get()) ExtensionFunctions::ButtonNotFunctionalFeedback(*b);
        PlayClick(AudioModule::ButtonState::Negative);
        return nullptr;
    }
    if (!IsSelectedTabUsingRandomUnlock()) PlayClick(AudioModule::ButtonState::Neutral);
    return ads;
}

void ShopModule::OnWatchVideoAdButtonClicked() {
    AdsModule* ads = AdsForWatchButton(watchVideoAdButton);
    if (!ads) return;
    kest::Ref<ShopModule> self(this);
    ads->ShowRewardedAd(
        [self](const AdsModule::RewardedAdReward&) {
            if (ShopModule* shop = self.Get()) {
                shop->BuyItem(true);
                shop->RefreshBuyButtons();
            }
        },
        "rewarded_shop_purchase");
}

void ShopModule::OnWatchVideoAdForCoinsButtonClicked() {
    AdsModule* ads = AdsForWatchButton(watchVideoAdForCoinsButton);
    if (!ads) return;
    kest::Ref<ShopModule> self(this);
    ads->ShowRewardedAd(
        [self](const AdsModule::RewardedAdReward&) {
            ShopModule* shop = self.Get();
            if (!shop) return;
            SetObjectActive(shop->watchVideoAdForCoinsButton.Get(), false);
            shop->IncrementCoins(shop->videoAdReward, true);
            shop->ShowCoins();
            shop->RefreshBuyButtons();
            shop->OnShopItemClicked(shop->selectedItem.Get());
            if (AnalyticsModule* analytics = ModuleRegistry::Analytics.Get())
                analytics->TransactionEvent("shop", "coin", shop->ActiveLevelIndex(), shop->videoAdReward,
                                            shop->saveData.coins, "rewarded_ad_coins");
        },
        "rewarded_shop_coin");
}

// ---- purchases -----------------------------------------------------------------------------------

int64_t ShopModule::CalculateRandomUnlockPrice() const {
    const ShopConfiguration::TabHolder* tab = GetActiveTab();
    if (!tab) return 0;
    // Each owned item with a price of at least 1 multiplies the price once. A base of 1000 with a
    // multiplier of 1.5 and two such items gives 1500, then 2250. Fractions are cut off only at
    // the end, so rounding does not build up.
    double price = static_cast<double>(tab->RandomUnlockPrice);
    for (const auto& item : tab->Items)
        if (item && item->m_Price >= 1 && IsCustomizationUnlocked(item))
            price *= tab->RandomUnlockPriceMultiplier;
    return static_cast<int64_t>(price);
}

CustomizationItem* ShopModule::GetRandomUnlockItem() {
    const ShopConfiguration::TabHolder* tab = GetActiveTab();
    if (!tab) return nullptr;
    // Cheaper items are drawn more often, since each weighs the inverse of its price. With prices
    // 100 and 300 the weights are 0.01 and 0.0033, so the first comes up about three times in
    // four. Requiring a price of at least 1 also keeps the division valid.
    float sum = 0;
    CustomizationItem* last = nullptr;
    for (const auto& item : tab->Items)
        if (item && item->m_Price >= 1 && !IsCustomizationUnlocked(item) && !IsBroken(item.Get())) {
            sum += 1.0f / static_cast<float>(item->m_Price);
            last = item.Get();
        }
    if (!last) return nullptr;
    float r = kest::Runtime::Current().random.Value() * sum;
    for (const auto& item : tab->Items) {
        // This filter has to match the one in the first pass. If the two differed, the weights
        // walked here would no longer add up to sum.
        if (!item || item->m_Price < 1 || IsCustomizationUnlocked(item) || IsBroken(item.Get())) continue;
        const float weight = 1.0f / static_cast<float>(item->m_Price);
        if (r <= weight) return item.Get();
        r -= weight;
    }
    // Floating-point rounding can leave a tiny rest after the last weight. The last candidate is
    // returned then, so a draw with candidates always yields one of them.
    return last;
}

// A bought item's cell pops (up to 1.25 times its size and back, in real time) under the celebration,
// so the unlock shows on the menu itself as well as in the confetti over the scene.
void ShopModule::CelebrateUnlock(ShopItem& cell) {
    if (UIModule* ui = ModuleRegistry::UI.Get()) ui->PlayCelebrationParticles();
    if (!kest::Engine::HasCurrent()) return;
    kest::Transform& t = cell.GetTransform();
    const kest::Ref<kest::Object> target(&cell.GetSceneObject());
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    tweens.KillByTarget(target, true);
    const kest::Ref<kest::Transform> ref(&t);
    const kest::Vec3 rest = t.LocalScale();
    tweens
        .To<kest::Vec3>([ref, rest] { return ref ? ref->LocalScale() : rest; },
                        [ref](kest::Vec3 v) {
                            if (ref) ref->SetLocalScale(v);
                        },
                        rest * 1.25f, 0.15f)
        .SetLoops(2, kest::LoopType::Yoyo)
        .SetUpdate(kest::UpdateClock::Real)
        .SetTarget(target);
}

bool ShopModule::BuyItem(bool viaVideoAd) {
    if (randomUnlockRoutine) return true;
    const bool random = IsSelectedTabUsingRandomUnlock();
    ShopItem* cell = selectedItem.Get();
    CustomizationItem* item = nullptr;
    if (random) {
        item = GetRandomUnlockItem();
        if (!item) return true;
    } else {
        if (!cell || !cell->CustomizationItem()) return false;
        item = cell->CustomizationItem();
        if (IsBroken(item)) return false;
        if (IsCustomizationUnlocked(kest::Ref<CustomizationItem>(item))) return true;
    }

    int64_t price = 0;
    if (!viaVideoAd) {
        price = random ? CalculateRandomUnlockPrice() : item->m_Price;
        if (saveData.coins < price) {
            if (kest::Button* b = buyButton.Get()) ExtensionFunctions::ButtonNotFunctionalFeedback(*b);
            PlayHaptic(kest::HapticKind::Warning);
            return false;
        }
        saveData.coins = std::max<int64_t>(saveData.coins - price, 0);
        ShowCoins();
    }
    const kest::Ref<CustomizationItem> bought(item);
    UnlockCustomizationItem(bought, true);

    if (random) {
        randomUnlockRoutine = StartRoutine(UnlockRandomItemRoutine(bought));
        // A draw without hops (one cell taking part) finishes inside StartRoutine; its handle must not
        // be kept, or the menu would ignore every later tap.
        if (!kest::Runtime::Current().Routines().IsRunning(randomUnlockRoutine)) randomUnlockRoutine = {};
    } else {
        EquipCustomizationItem(bought, false);
        cell->Initialize(item, true, true);
        OnShopItemClicked(cell);
        PlayHaptic(kest::HapticKind::Success);
        PlayUnlockSound();
        CelebrateUnlock(*cell);
    }

    ShopConfiguration* config = configuration.Get();
    if (config && !config->Ranks().empty() && purchasedItemCount < totalPurchasableItemCount) {
        int rankIndex = 0, rankProgress = 0;
        GetRankProgress(rankIndex, rankProgress);
        ++purchasedItemCount;
        if (static_cast<size_t>(rankIndex) < config->Ranks().size())
            StartRoutine(
                RankUpRoutine(rankProgress, config->Ranks()[static_cast<size_t>(rankIndex)].ProgressToNext));
    }

    if (AnalyticsModule* analytics = ModuleRegistry::Analytics.Get()) {
        const std::string eventName = (viaVideoAd ? "rewarded_ad_" : "buy_") + item->m_Category;
        analytics->TransactionEvent("shop", "coin", ActiveLevelIndex(), -price, saveData.coins, eventName,
                                    item->ObjectName());
    }
    return true;
}

// ---- free unlock ---------------------------------------------------------------------------------

CustomizationItem* ShopModule::GetNextFreeCustomizationItem(bool shouldProgress, int& unlockProgressCurrent,
                                                            int& unlockProgressTotal) {
    ShopConfiguration* config = configuration.Get();
    if (!config) return nullptr;
    if (unlockProgressTotal <= 0)
        config->GetFreeUnlockProgress(saveData.nextFreeUnlockProgress, unlockProgressCurrent,
                                      unlockProgressTotal);

    CustomizationItem* candidate = nullptr;
    if (saveData.nextFreeUnlock && !saveData.nextFreeUnlock->empty() &&
        !IsCustomizationUnlocked(*saveData.nextFreeUnlock))
        candidate = GetCustomizationByID(*saveData.nextFreeUnlock);
    // An item whose look cannot be found is never given away, as a random unlock never draws one: a
    // promised one that broke is replaced.
    if (IsBroken(candidate)) candidate = nullptr;
    bool chosen = false;
    if (!candidate && !config->m_tabs.empty()) {
        const int n = static_cast<int>(config->m_tabs.size());
        const int start = kest::Runtime::Current().random.Range(0, n);
        for (int k = 0; k < n && !candidate; ++k) {
            const auto& tab = config->m_tabs[static_cast<size_t>((start + k) % n)];
            for (const auto& item : tab.Items) {
                if (!item || IsCustomizationUnlocked(item) || IsBroken(item.Get())) continue;
                if (!candidate || item->m_Price < candidate->m_Price ||
                    (item->m_Price == candidate->m_Price && kest::Runtime::Current().random.Value() < 0.5f))
                    candidate = item.Get();
            }
        }
        if (!candidate) return nullptr;
        saveData.nextFreeUnlock = candidate->m_ID;
        chosen = true;
    }
    if (!candidate) return nullptr;

    if (shouldProgress) {
        ++saveData.nextFreeUnlockProgress;
        if (unlockProgressCurrent + 1 >= unlockProgressTotal) {
            UnlockCustomizationItem(kest::Ref<CustomizationItem>(candidate), AutoSaveFreeUnlockProgress());
            if (AnalyticsModule* analytics = ModuleRegistry::Analytics.Get())
                analytics->ContentUnlockedEvent(candidate->m_Category + "_" + candidate->ObjectName(), -1,
                                                ActiveLevelIndex(), {});
        } else if (AutoSaveFreeUnlockProgress()) {
            SaveSettings();
        }
    } else if (AutoSaveFreeUnlockProgress() && chosen) {
        SaveSettings();
    }
    return candidate;
}

// ---- rank display and the two shows --------------------------------------------------------------

void ShopModule::UpdateRank(bool updateRankProgressbar) {
    const ShopConfiguration* config = configuration.Get();
    if (!config || config->Ranks().empty()) return;
    int rankIndex = 0, progress = 0;
    GetRankProgress(rankIndex, progress);
    const auto& ranks = config->Ranks();
    // The index is clamped to the list, so a rank index beyond the end shows the last rank.
    const auto& rank =
        ranks[static_cast<size_t>(std::clamp(rankIndex, 0, static_cast<int>(ranks.size()) - 1))];
    if (kest::Image* icon = rankIcon.Get()) icon->sprite = rank.Icon;
    if (kest::Text* label = rankText.Get()) label->SetText(rank.Name);
    const bool everything = purchasedItemCount >= totalPurchasableItemCount;
    kest::Image* bar = nextRankProgress.Get();
    if (!bar) return;
    if (everything) bar->color = config->MaxRankColor();
    // RankUpRoutine passes false because it animates the bar itself. A rank without steps shows a
    // full bar, which also avoids a division by zero.
    if (updateRankProgressbar)
        bar->SetFillAmount(everything || rank.ProgressToNext <= 0
                               ? 1.0f
                               : static_cast<float>(progress) / static_cast<float>(rank.ProgressToNext));
}

int ShopModule::RandomUnlockHopCount(int cellCount, int targetPosition) {
    if (cellCount <= 0) return 0;
    // Rounds up to whole rounds, so at least MIN_RANDOM_UNLOCK_HOPS hops come before the final
    // stretch. If the minimum were 12, five cells would give 16 / 5 = 3 rounds, and with the
    // target in position 2 there would be 17 hops. The last has index 16, and 16 % 5 = 1 is the
    // second cell.
    const int rounds = (MIN_RANDOM_UNLOCK_HOPS + cellCount - 1) / cellCount;
    return rounds * cellCount + targetPosition;
}

kest::Routine ShopModule::UnlockRandomItemRoutine(kest::Ref<CustomizationItem> unlockedItem) {
    // Refs, not pointers: the routine spans many frames.
    std::vector<kest::Ref<ShopItem>> cells;
    kest::Ref<ShopItem> target;
    int targetPosition = 0;
    for (const auto& ref : shopItems) {
        ShopItem* cell = ref.Get();
        if (!cell || !cell->GetSceneObject().ActiveSelf()) continue;
        if (cell->CustomizationItem() == unlockedItem.Get()) {
            target = ref;
            cells.push_back(ref);
            targetPosition = static_cast<int>(cells.size());
        } else if (!cell->IsUnlocked()) {
            cells.push_back(ref);
        }
    }
    if (target && cells.size() >= 2) {
        const int n = static_cast<int>(cells.size());
        const int hops = RandomUnlockHopCount(n, targetPosition);
        for (int i = 0; i < hops; ++i) {
            if (ShopItem* cell = cells[static_cast<size_t>(i % n)].Get()) {
                PlaceHighlight(*cell);
                ScrollIntoView(*cell);
            }
            PlayClick(AudioModule::ButtonState::Neutral);
            PlayHaptic(kest::HapticKind::Selection);
            const float t = static_cast<float>(i) / static_cast<float>(hops);
            co_await kest::WaitSeconds{0.1f +
                                       0.4f * std::clamp(randomUnlockSwapCurve.Evaluate(t), 0.0f, 1.0f)};
        }
    }
    randomUnlockRoutine = {};
    EquipCustomizationItem(unlockedItem, false);
    if (ShopItem* cell = target.Get()) {
        cell->Initialize(unlockedItem.Get(), true, !IsSelectedTabUsingRandomUnlock());
        OnShopItemClicked(cell);
    }
    // The drawn item was never previewed, and the tap above finds it worn already (equipped just now)
    // and wakes no one: the look learns of it here.
    OnCustomizationChanged.Invoke(activePlayerCustomizations);
    PlayHaptic(kest::HapticKind::Success);
    PlayClick(AudioModule::ButtonState::Positive);
    PlayUnlockSound();
    if (UIModule* ui = ModuleRegistry::UI.Get()) ui->PlayCelebrationParticles();
}

// Scrolls the grid so that a cell outside the viewport comes into view.
void ShopModule::ScrollIntoView(ShopItem& cell) {
    kest::ScrollView* scroll = itemsScrollView.Get();
    kest::GridLayout* grid = itemsHolder.Get();
    kest::RectTransform* cellRect = kest::RectTransform::Of(cell.GetSceneObject());
    kest::RectTransform* view = scroll ? kest::RectTransform::Of(scroll->GetSceneObject()) : nullptr;
    kest::RectTransform* content = grid ? kest::RectTransform::Of(grid->GetSceneObject()) : nullptr;
    if (!cellRect || !view || !content) return;
    const kest::Rect c = cellRect->ScreenRect();
    const kest::Rect v = view->ScreenRect();
    // A cell that is entirely inside the viewport needs no scrolling, so the grid stays still
    // during hops between visible cells.
    if (c.y >= v.y && c.y + c.height <= v.y + v.height) return;
    const float height = content->Size().y;
    if (height <= 0) return;
    // The cell's depth below the content's top, as a fraction of the content's height.
    const float depth = -cell.GetTransform().LocalPosition().y / height;
    // Position 1 is the top of the list, so the depth is subtracted from it. A cell 300 below the
    // top of a content 1200 high has a depth of 0.25 and scrolls to 0.75.
    scroll->SetVerticalNormalizedPosition(1 - std::clamp(depth, 0.0f, 1.0f));
}

kest::Routine ShopModule::RankUpRoutine(int progressCurrent, int progressTotal) {
    kest::Ref<kest::CanvasGroup> group = shopCanvasGroup;
    if (kest::CanvasGroup* g = group.Get()) {
        g->blocksRaycasts = false;
        g->interactable = false;
    }
    SetObjectActive(rankText.Get(), true);
    SetObjectActive(rankUpAnim.Get(), false);
    const float total = static_cast<float>(std::max(progressTotal, 1));
    float shown = static_cast<float>(progressCurrent);
    const int target = std::min(progressCurrent + 1, progressTotal);
    if (kest::Image* bar = nextRankProgress.Get()) bar->SetFillAmount(shown / total);
    while (shown < static_cast<float>(target)) {
        if (kest::Image* bar = nextRankProgress.Get()) bar->SetFillAmount(shown / total);
        co_await kest::NextFrame{};
        shown += RANK_UP_SPEED * kest::Runtime::Current().time.deltaTime;
    }
    if (kest::Image* bar = nextRankProgress.Get()) bar->SetFillAmount(static_cast<float>(target) / total);
    if (target >= progressTotal) {
        if (kest::Image* bar = nextRankProgress.Get()) bar->SetFillAmount(1);
        SetObjectActive(rankText.Get(), false);
        if (kest::Animator* anim = rankUpAnim.Get()) {
            anim->GetSceneObject().SetActive(true);
            anim->Play(RANK_UP_STATE, 0, 0);
        }
        UpdateRank(false);
        if (UIModule* ui = ModuleRegistry::UI.Get()) ui->PlayCelebrationParticles();
        co_await kest::WaitRealSeconds{1.0f};
        SetObjectActive(rankText.Get(), true);
        SetObjectActive(rankUpAnim.Get(), false);
        if (purchasedItemCount < totalPurchasableItemCount)
            if (kest::Image* bar = nextRankProgress.Get()) bar->SetFillAmount(0);
    }
    if (kest::CanvasGroup* g = group.Get()) {
        g->blocksRaycasts = true;
        g->interactable = true;
    }
}

}  // namespace KestTemplateNamespace
