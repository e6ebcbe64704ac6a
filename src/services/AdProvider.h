// AdProvider: what AdsModule asks of an ad network: whether ads are on, whether an interstitial or a
// rewarded ad is available now, showing one, and the banner. The module keeps its own rules (the
// configuration guard, the skip flag, the interstitial time gate, the single rewarded callback and its
// delivery from the module's frame step) in front of every call, so a provider only answers and shows.
// Owned by AdsModule (SetProvider); calls come from the main thread, and a provider reports back
// through the Reports it is given, never by calling the module's public operations.
#pragma once

#include <functional>
#include <string_view>

namespace KestTemplateNamespace {

class AdProvider {
public:
    // How a provider tells the module what happened; set by AdsModule before any other call.
    struct Reports {
        // A rewarded ad ended: watched to the end, or closed early (no reward).
        std::function<void(bool watched)> rewardedFinished;
        // The banner was shown (at the bottom edge or the top, `height` screen pixels) or hidden.
        std::function<void(bool visible, bool atBottom, float height)> bannerChanged;
    };

    virtual ~AdProvider() = default;
    virtual const char* Name() const = 0;
    void SetReports(Reports value) { reports = std::move(value); }

    virtual bool AdsEnabled() const = 0;
    virtual bool IsInterstitialAdAvailable() = 0;
    virtual bool IsRewardedAdAvailable() = 0;
    // Only called after the matching availability answered true.
    virtual void ShowInterstitialAd(std::string_view identifier) = 0;
    virtual void ShowRewardedAd(std::string_view identifier) = 0;
    virtual void ShowBannerAd(bool bottom) = 0;
    virtual void HideBannerAd() = 0;

protected:
    Reports reports;
};

// The default: no network, so nothing is ever available and nothing is shown.
class NoAdProvider final : public AdProvider {
public:
    const char* Name() const override { return "none"; }
    bool AdsEnabled() const override { return false; }
    bool IsInterstitialAdAvailable() override { return false; }
    bool IsRewardedAdAvailable() override { return false; }
    void ShowInterstitialAd(std::string_view) override {}
    void ShowRewardedAd(std::string_view) override {}
    void ShowBannerAd(bool) override {}
    void HideBannerAd() override {}
};

}  // namespace KestTemplateNamespace
