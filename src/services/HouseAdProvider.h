// HouseAdProvider: a local ad provider for development and testing, chosen with
// `--ads house[:fill=0.8,seconds=3,banner=on,height=150]`. An interstitial or rewarded "ad" is a
// full-screen card (UI/HouseAdCard: a title, a countdown, a close button once the countdown ends, and
// for a rewarded ad a skip button that forgoes the reward); `fill` is the chance, drawn from the run's
// seeded random source at each availability question, that an ad is available; the banner is a strip
// of `height` screen pixels at the requested edge (UI/HouseAdBanner) when `banner` is on.
// Owned by AdsModule; the card and the strip are kept-alive objects the provider destroys itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "services/AdProvider.h"

namespace kest {
class Button;
class FieldRegistry;
class SceneObject;
class Text;
}

namespace KestTemplateNamespace {

struct HouseAdSettings {
    float fill = 1;           // 0..1
    float seconds = 3;        // length of the countdown, > 0
    bool banner = true;
    float bannerHeight = 150; // screen pixels

    // "house" with optional ":key=value,..." (fill, seconds, banner=on|off, height); an error naming
    // the bad part otherwise.
    static std::optional<HouseAdSettings> Parse(std::string_view text, std::string* error);
};

// The card on screen: counts down in real time, then offers its close button.
class HouseAdCard : public kest::Component {
public:
    kest::Ref<kest::Text> title;
    kest::Ref<kest::Text> countdown;
    kest::Ref<kest::Button> closeButton;
    kest::Ref<kest::Button> skipButton;  // rewarded ads only

    void Update() override;
    void Open(bool rewarded, float seconds, std::function<void(bool watched)> onClosed);
    // Ends the ad: watched only when the countdown had run out.
    void Close();
    bool CountdownOver() const { return remaining <= 0; }
    // Forgets the callback without calling it, for an owner going away before the card.
    void Abandon() {
        open = false;
        closed = nullptr;
    }

    static void RegisterFields(kest::FieldRegistry& registry);

private:
    void Refresh();

    float remaining = 0;
    bool open = false;
    std::function<void(bool)> closed;
};

class HouseAdProvider final : public AdProvider {
public:
    explicit HouseAdProvider(HouseAdSettings settings) : settings(settings) {}
    ~HouseAdProvider() override;

    const char* Name() const override { return "house"; }
    bool AdsEnabled() const override { return true; }
    bool IsInterstitialAdAvailable() override { return Draw(); }
    bool IsRewardedAdAvailable() override { return Draw(); }
    void ShowInterstitialAd(std::string_view identifier) override;
    void ShowRewardedAd(std::string_view identifier) override;
    void ShowBannerAd(bool bottom) override;
    void HideBannerAd() override;

    const HouseAdSettings& Settings() const { return settings; }
    // The card on screen, or none.
    HouseAdCard* Card() const { return card.Get(); }

private:
    bool Draw() const;
    void ShowCard(bool rewarded, std::string_view identifier);

    HouseAdSettings settings;
    kest::Ref<HouseAdCard> card;
    kest::Ref<kest::SceneObject> bannerStrip;
};

// Puts the provider a command line names ("none", or house settings as HouseAdSettings::Parse reads
// them) behind KestTemplate::Ads; a bad name is logged and leaves the module's provider as it was.
void InstallAdProvider(std::string_view setting);

}  // namespace KestTemplateNamespace
