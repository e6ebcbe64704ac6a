// AdsModule: the one place the template and the game ask for ads (banner, interstitials, rewarded ads).
// A component in the template root's object tree, reached as KestTemplate::Ads (which may be none).
//
// It owns the rules in front of any ad network: the configuration guard, the one-shot skip of the next
// interstitial, the interstitial time gate, the single tracked rewarded callback and the delivery of
// its reward from the module's own per-frame step (never where the reward is placed), and the banner
// state seen by the layout code. What lies behind those rules is an AdProvider (SetProvider): by
// default NoAdProvider, so AdsEnabled and both availability queries answer false and nothing shows;
// HouseAdProvider draws local ads for development and tests. A rewarded ad the provider reports as
// watched becomes the pending reward, delivered from the next Update; a shown interstitial moves the
// time gate on by the configuration's InterstitialAdCooldown. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "services/AdProvider.h"
#include "services/AdsConfiguration.h"

namespace KestTemplateNamespace {

class BannerBackground;

class AdsModule : public kest::Component {
public:
    static constexpr const char* GUARD_ERROR = "Call SetConfiguration before showing ads!";

    struct RewardedAdReward {
        std::string currency;
        int32_t amount = 0;
    };
    using RewardedAdCallback = std::function<void(const RewardedAdReward&)>;
    using BannerAdVisibilityChangeCallback = std::function<void(bool isVisible)>;

    // Subscribers of banner visibility changes, identified by the id Subscribe returns.
    class BannerAdVisibilityChangedEvent {
    public:
        int Subscribe(BannerAdVisibilityChangeCallback callback);
        // Removing an id that is not subscribed does nothing.
        void Unsubscribe(int id);
        size_t Count() const { return subscribers.size(); }

    private:
        friend class AdsModule;
        // A subscriber that throws is logged and ends this change's calls.
        void Invoke(bool isVisible);
        std::vector<std::pair<int, BannerAdVisibilityChangeCallback>> subscribers;
        int nextId = 1;
    };

    // The strip behind the banner; set in the editor, optional.
    kest::Ref<BannerBackground> bannerAdBackground;

    BannerAdVisibilityChangedEvent OnBannerAdVisibilityChanged;

    void Start() override;
    void Update() override;

    AdsConfiguration* Configuration() const { return configuration.Get(); }
    // None, or the active configuration, is ignored; a configuration that fails Validate is logged and
    // ignored, so the previous one stays.
    void SetConfiguration(AdsConfiguration* configuration);

    AdsModule();
    ~AdsModule() override;

    // Replaces the provider; none restores NoAdProvider. A banner shown by the old provider is
    // reported hidden.
    void SetProvider(std::unique_ptr<AdProvider> provider);
    AdProvider& Provider() const { return *provider; }

    virtual bool AdsEnabled() const { return provider->AdsEnabled(); }
    // Without a configuration these log the guard error first.
    virtual bool IsInterstitialAdAvailable();
    virtual bool IsRewardedAdAvailable();

    void ShowBannerAd(bool bottomBanner);
    void HideBannerAd();
    void ShowInterstitialAd(std::string_view identifier = "");
    // Tracks one request: a second call replaces the first callback.
    void ShowRewardedAd(RewardedAdCallback rewardedAdCallback, std::string_view identifier = "");
    void SkipNextInterstitialAd() { skipNextInterstitialAd = true; }

    void ShowBannerAdBackground(kest::Color backgroundColor);
    void HideBannerAdBackground();

    bool BannerAdVisible() const { return bannerAdVisible; }
    bool BannerAdAtBottom() const { return bannerAdAtBottom; }
    float BannerAdHeightInPixels() const { return bannerAdHeightInPixels; }

    // Read-only views of the request state, for diagnostics and tests.
    bool IsSkippingNextInterstitialAd() const { return skipNextInterstitialAd; }
    bool HasRewardedAdCallback() const { return static_cast<bool>(rewardedAdCallback); }
    bool HasPendingReward() const { return pendingRewardedAdReward.has_value(); }

protected:
    // What an ad network reports: the banner was shown or hidden.
    void BannerAdVisibilityChanged(bool isVisible);
    // Where an ad network places the reward of a watched ad; it is delivered on the next frame.
    void PlaceReward(RewardedAdReward reward) { pendingRewardedAdReward = std::move(reward); }

    float nextInterstitialAdShowTime = 0;  // real seconds since start-up
    float calculatedBannerAdHeight = 0;    // screen pixels of a visible banner
    bool bannerAdAtBottom = false;

private:
    bool HasConfigurationOrLog() const;
    void DeliverPendingReward();

    kest::Ref<AdsConfiguration> configuration;
    bool skipNextInterstitialAd = false;
    bool bannerAdVisible = false;
    float bannerAdHeightInPixels = 0;
    RewardedAdCallback rewardedAdCallback;
    std::optional<RewardedAdReward> pendingRewardedAdReward;
    std::unique_ptr<AdProvider> provider;
};

}  // namespace KestTemplateNamespace
