#include "kit/features/IdleUpgradeMonitor.h"

#include <charconv>
#include <limits>

#include "root/KestTemplate.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/Haptics.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Text.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

namespace {
constexpr int32_t kUnparsablePrice = 100;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int32_t ParsePrice(std::string_view piece) {
    piece = Trim(piece);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be a number that fits: "12a", an empty piece and an overflow all give
    // the fallback price. A minus sign is accepted.
    if (error != std::errc() || end != piece.data() + piece.size() || piece.empty()) return kUnparsablePrice;
    return value;
}
}  // namespace

std::vector<int32_t> IdleUpgradeMonitor::ParseCostOrder(std::string_view text) {
    // Brackets are dropped wherever they stand and each comma ends a piece, even an empty one:
    // "[50, 75,]" gives 50, 75, 100. The result has at least one entry, as an empty text gives a
    // single 100.
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text)
        if (c != '[' && c != ']') cleaned.push_back(c);
    std::vector<int32_t> out;
    std::string_view rest(cleaned);
    while (true) {
        const size_t comma = rest.find(',');
        out.push_back(ParsePrice(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

int32_t IdleUpgradeMonitor::CurrentLevel() const {
    // Counted from 0, which is also the index into the price list; PrepareUI shows it plus one.
    return kest::Engine::Current().Preferences().GetInt(PREFS_SAVE_NAME(), 0);
}

int32_t IdleUpgradeMonitor::UpgradeCost() const {
    if (_costOrder.empty()) return kUnparsablePrice;
    const int32_t level = CurrentLevel();
    // Past the end of the list the last price stays in force: with prices 50, 75, 100 level 0
    // costs 50 and level 7 costs 100.
    return level >= 0 && static_cast<size_t>(level) < _costOrder.size()
               ? _costOrder[static_cast<size_t>(level)]
               : _costOrder.back();
}

bool IdleUpgradeMonitor::IsCoinEnough() const {
    const KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get();
    // Without a shop the answer is no, which leads the button to the ad.
    return shop && shop->Coins() >= UpgradeCost();
}

void IdleUpgradeMonitor::Awake() {
    const KestTemplateNamespace::AnalyticsModule* analytics = KestTemplate::Analytics.Get();
    const std::string text =
        analytics ? analytics->GetRemoteStringValue("IDLE_UPGRADES_COST_ORDER", DEFAULT_COST_ORDER)
                  : std::string(DEFAULT_COST_ORDER);
    // Must be filled before PrepareUI, which would otherwise show the fallback price.
    _costOrder = ParseCostOrder(text);
    _animator = kest::Ref<kest::Animator>(GetComponent<kest::Animator>());
    ANIMATOR_TRIGGER_UPGRADE = kest::Animator::StringToHash("Upgrade");
    PrepareUI();
}

void IdleUpgradeMonitor::OnEnable() {
    if (KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get()) {
        kest::Ref<IdleUpgradeMonitor> self(this);
        subscription = shop->IncrementCoinEvent.AddListener([self] {
            if (self) self->PrepareUI();
        });
    }
    // Catches up with coin changes made while the component was disabled and not listening.
    PrepareUI();
}

void IdleUpgradeMonitor::OnDisable() {
    if (KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get())
        shop->IncrementCoinEvent.RemoveListener(subscription);
    subscription = 0;
}

void IdleUpgradeMonitor::PrepareUI() {
    const bool enough = IsCoinEnough();
    if (kest::Text* t = Text_Level.Get()) t->SetText("LEVEL " + std::to_string(CurrentLevel() + 1));
    if (kest::Text* t = Text_Cost.Get()) t->SetText(std::to_string(UpgradeCost()));
    if (kest::Text* t = Text_UpgradeButton.Get()) t->SetText(enough ? "UPGRADE" : "GET");
    if (kest::SceneObject* icon = Image_UpgradeAdIcon.Get()) icon->SetActive(!enough);
}

void IdleUpgradeMonitor::ButtonUpgrade() {
    if (IsCoinEnough()) {
        // Needs no null check, since IsCoinEnough is true only with a shop.
        KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get();
        // The price is taken before Upgrade because UpgradeCost follows the saved level:
        // afterwards it would give the next level's price. Widening to 64 bits first keeps the
        // negation from overflowing.
        shop->IncrementCoins(-static_cast<int64_t>(UpgradeCost()), true);
        if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get())
            ui->SetTotalCoins(shop->Coins(), true);
        Upgrade();
        return;
    }
    if (KestTemplateNamespace::AdsModule* ads = KestTemplate::Ads.Get()) {
        kest::Ref<IdleUpgradeMonitor> self(this);
        // The level rises only in the reward callback, and no coins are taken on this path. The
        // Ref covers a component destroyed before the reward arrives.
        ads->ShowRewardedAd([self](const KestTemplateNamespace::AdsModule::RewardedAdReward&) {
            if (self) self->Upgrade();
        });
    }
}

void IdleUpgradeMonitor::Upgrade() {
    // Asks for no payment itself; both callers have settled that. The animator, the particles and
    // the haptics are each optional, and the level is raised without them too.
    if (kest::Animator* a = _animator.Get()) a->SetTrigger(ANIMATOR_TRIGGER_UPGRADE);
    if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get()) ui->PlayCelebrationParticles();
    if (kest::Haptics* h = kest::Haptics::Current())
        if (h->IsInitialized()) h->Play(kest::HapticKind::Success);
    kest::PreferenceStore& prefs = kest::Engine::Current().Preferences();
    prefs.SetInt(PREFS_SAVE_NAME(), CurrentLevel() + 1);
    prefs.Save();
    // Comes after the new level is stored, so that the level, price and button text are those of
    // the next upgrade.
    PrepareUI();
}

void RegisterIdleUpgradeTypes(kest::FieldRegistry& r) {
    r.AddEnum<IdleUpgradeType>("IdleUpgradeType",
                               {{"Health", IdleUpgradeType::Health}, {"Power", IdleUpgradeType::Power}});
    // Only ButtonUpgrade is registered as a method, so an event bound through it cannot skip the
    // payment step.
    r.AddComponentType<IdleUpgradeMonitor>("IdleUpgradeMonitor")
        .Field("UpgradeType", &IdleUpgradeMonitor::UpgradeType)
        .Field("Text_Level", &IdleUpgradeMonitor::Text_Level)
        .Field("Text_Cost", &IdleUpgradeMonitor::Text_Cost)
        .Field("Text_UpgradeButton", &IdleUpgradeMonitor::Text_UpgradeButton)
        .Field("Image_UpgradeAdIcon", &IdleUpgradeMonitor::Image_UpgradeAdIcon)
        .Method("ButtonUpgrade", &IdleUpgradeMonitor::ButtonUpgrade);
}
