/*
 * Puts local rules between the game's ad requests and a replaceable provider. Requests pass the
 * configuration guard, and interstitials also the skip flag and time gate, before the provider is
 * called. Answers return through two callbacks installed by SetProvider: one stores a reward that
 * a later Update hands to the waiting callback, the other refreshes the banner state and then
 * tells the subscribers.
 */
#include "services/AdsModule.h"

#include <exception>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "ui/BannerBackground.h"

namespace KestTemplateNamespace {

// Ids start at 1, so the 0 returned for an empty callback matches no subscriber.
int AdsModule::BannerAdVisibilityChangedEvent::Subscribe(BannerAdVisibilityChangeCallback callback) {
    if (!callback) return 0;
    subscribers.emplace_back(nextId, std::move(callback));
    return nextId++;
}

void AdsModule::BannerAdVisibilityChangedEvent::Unsubscribe(int id) {
    std::erase_if(subscribers, [id](const auto& s) { return s.first == id; });
}

void AdsModule::BannerAdVisibilityChangedEvent::Invoke(bool isVisible) {
    // Subscribers may subscribe or unsubscribe while being told: walk a copy (changes are rare).
    const auto copy = subscribers;
    // A subscriber removed during this walk is still called from the copy; one added during it
    // first hears the next change.
    for (const auto& [id, callback] : copy) {
        try {
            callback(isVisible);
        } catch (const std::exception& e) {
            kest::Log::Error(kest::Str("AdsModule: a banner visibility subscriber threw: ", e.what()));
            return;
        }
    }
}

// Installs NoAdProvider at once, because Provider() and AdsEnabled() dereference provider without
// a check.
AdsModule::AdsModule() { SetProvider(nullptr); }

AdsModule::~AdsModule() = default;

void AdsModule::SetProvider(std::unique_ptr<AdProvider> value) {
    if (bannerAdVisible) BannerAdVisibilityChanged(false);
    provider = value ? std::move(value) : std::make_unique<NoAdProvider>();
    AdProvider::Reports reports;
    // Both callbacks capture this. The module owns the provider, and provider is the last member
    // declared, so it is destroyed before the fields they write. An ad not watched places nothing
    // and leaves the waiting callback set.
    reports.rewardedFinished = [this](bool watched) {
        // The reward waits for the module's next frame step, like a network's would.
        if (watched) PlaceReward({"reward", 1});
    };
    // Position and height must be stored first, since BannerAdVisibilityChanged copies the height
    // before telling subscribers. A hide report keeps the old values.
    reports.bannerChanged = [this](bool visible, bool atBottom, float height) {
        if (visible) {
            bannerAdAtBottom = atBottom;
            calculatedBannerAdHeight = height;
        }
        BannerAdVisibilityChanged(visible);
    };
    provider->SetReports(std::move(reports));
}

void AdsModule::Start() {
    calculatedBannerAdHeight = 0;
}

void AdsModule::Update() {
    DeliverPendingReward();
}

void AdsModule::DeliverPendingReward() {
    if (!pendingRewardedAdReward) return;
    // The slot is emptied before the callback runs, so a reward placed from inside the callback
    // survives until the next Update.
    RewardedAdReward reward = std::move(*pendingRewardedAdReward);
    pendingRewardedAdReward.reset();
    if (!rewardedAdCallback) return;  // nobody is waiting for it: dropped
    // Clear before calling, so a callback that asks for another rewarded ad keeps its new request.
    RewardedAdCallback callback = std::move(rewardedAdCallback);
    rewardedAdCallback = nullptr;
    try {
        callback(reward);
    } catch (const std::exception& e) {
        kest::Log::Error(kest::Str("AdsModule: the rewarded ad callback threw: ", e.what()));
    }
}

void AdsModule::SetConfiguration(AdsConfiguration* value) {
    if (!value || value == configuration.Get()) return;
    if (std::string error = value->Validate(); !error.empty()) {
        kest::Log::Error(kest::Str(error, "; keeping the previous ads configuration"));
        return;
    }
    configuration = kest::Ref<AdsConfiguration>(value);
}

bool AdsModule::HasConfigurationOrLog() const {
    if (configuration) return true;
    kest::Log::Error(GUARD_ERROR);
    return false;
}

bool AdsModule::IsInterstitialAdAvailable() {
    return HasConfigurationOrLog() && provider->IsInterstitialAdAvailable();
}

bool AdsModule::IsRewardedAdAvailable() {
    return HasConfigurationOrLog() && provider->IsRewardedAdAvailable();
}

void AdsModule::ShowBannerAd(bool bottomBanner) {
    if (HasConfigurationOrLog()) provider->ShowBannerAd(bottomBanner);
}

void AdsModule::HideBannerAd() {
    if (HasConfigurationOrLog()) provider->HideBannerAd();
}

void AdsModule::ShowInterstitialAd(std::string_view identifier) {
    if (!HasConfigurationOrLog()) return;
    // The skip is spent before the time gate is looked at, so it is used up even by a call the
    // gate would have refused.
    if (skipNextInterstitialAd) {
        skipNextInterstitialAd = false;
        return;
    }
    if (kest::Runtime::Current().time.unscaledTime < nextInterstitialAdShowTime) return;
    if (!IsInterstitialAdAvailable()) return;
    provider->ShowInterstitialAd(identifier);
    // With a cooldown of 30, an ad shown at 100 sets the gate to 130: a call at 129 returns early,
    // one at 130 passes. Refused calls do not move it.
    nextInterstitialAdShowTime =
        static_cast<float>(kest::Runtime::Current().time.unscaledTime) + configuration->InterstitialAdCooldown;
}

void AdsModule::ShowRewardedAd(RewardedAdCallback callback, std::string_view identifier) {
    if (!HasConfigurationOrLog()) return;
    // Stored before the provider is asked, so the callback is already in place however soon the
    // report comes.
    rewardedAdCallback = std::move(callback);
    // The callers ask IsRewardedAdAvailable first; the provider only shows what it has.
    provider->ShowRewardedAd(identifier);
}

// Repeated reports with the same visibility are passed on too, so subscribers can pick up a
// changed height.
void AdsModule::BannerAdVisibilityChanged(bool isVisible) {
    bannerAdVisible = isVisible;
    bannerAdHeightInPixels = isVisible ? calculatedBannerAdHeight : 0;
    OnBannerAdVisibilityChanged.Invoke(isVisible);
}

void AdsModule::ShowBannerAdBackground(kest::Color backgroundColor) {
    BannerBackground* background = bannerAdBackground.Get();
    if (!background) return;
    background->SetBackgroundActive(true);
    background->SetColor(backgroundColor);
}

void AdsModule::HideBannerAdBackground() {
    if (BannerBackground* background = bannerAdBackground.Get()) background->SetBackgroundActive(false);
}

}  // namespace KestTemplateNamespace
