#include "services/HouseAdProvider.h"

#include <cmath>

#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "services/AdsModule.h"

namespace KestTemplateNamespace {
namespace {

// The number must fill the whole text, so "3s" is refused and not read as 3. NaN has to be caught
// here because it compares false with both bounds and would pass the range checks in Parse.
std::optional<float> ParseFloat(std::string_view text) {
    float value = 0;
    const char* end = kest::ParseFloat(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Logs a failure itself, so callers only test for null. The copy is kept alive across scenes,
// which leaves it to the caller to destroy it.
kest::SceneObject* Spawn(const char* templateName) {
    auto* source = kest::Engine::Current().Resources().Load<kest::ObjectTemplate>(templateName);
    kest::SceneObject* copy = source ? source->Instantiate() : nullptr;
    if (!copy) {
        kest::Log::Error(kest::Str("House ads: the template \"", templateName, "\" could not be made"));
        return nullptr;
    }
    // Above scene changes: an ad outlives a scene reload started behind it.
    kest::Runtime::Current().KeepAlive(*copy);
    return copy;
}

}  // namespace

std::optional<HouseAdSettings> HouseAdSettings::Parse(std::string_view text, std::string* error) {
    const auto fail = [error](std::string message) -> std::optional<HouseAdSettings> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    HouseAdSettings s;
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr(0, npos) is the whole text, so this one test
    // serves both "house" and "house:...".
    if (text.substr(0, colon) != "house") return fail(kest::Str("unknown ad provider \"", text.substr(0, colon), "\""));
    if (colon == std::string_view::npos) return s;
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        // A trailing comma leaves an empty rest and ends the loop, so "fill=1," is accepted, while
        // "fill=1,,banner=on" fails on the empty pair in the middle. A repeated key overwrites the
        // earlier value.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) return fail(kest::Str("\"", pair, "\" is not key=value"));
        const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
        // Parsed before the key is known; for `banner` the result is simply not used.
        const std::optional<float> number = ParseFloat(value);
        if (key == "fill") {
            if (!number || *number < 0 || *number > 1) return fail(kest::Str("fill needs 0..1 (got \"", value, "\")"));
            s.fill = *number;
        } else if (key == "seconds") {
            if (!number || *number <= 0 || *number > 600)
                return fail(kest::Str("seconds needs a number above 0, at most 600 (got \"", value, "\")"));
            s.seconds = *number;
        } else if (key == "height") {
            if (!number || *number < 1 || *number > 2000)
                return fail(kest::Str("height needs 1..2000 pixels (got \"", value, "\")"));
            s.bannerHeight = *number;
        } else if (key == "banner") {
            if (value != "on" && value != "off") return fail(kest::Str("banner needs on or off (got \"", value, "\")"));
            s.banner = value == "on";
        } else {
            return fail(kest::Str("unknown house ad setting \"", key, "\" (fill, seconds, banner, height)"));
        }
    }
    return s;
}

// ---- the card ----------------------------------------------------------------------------------

void HouseAdCard::Open(bool rewarded, float seconds, std::function<void(bool watched)> onClosed) {
    // Has to be set before the Refresh at the end, which decides from it whether the close button
    // shows.
    remaining = seconds;
    open = true;
    closed = std::move(onClosed);
    if (kest::Text* t = title.Get()) t->text = rewarded ? "REWARDED AD" : "AD BREAK";
    // The countdown is tested again on the click, so a press that arrives early does not close the
    // card.
    if (kest::Button* b = closeButton.Get()) b->onClick.AddListener([this] { if (CountdownOver()) Close(); });
    if (kest::Button* b = skipButton.Get()) {
        // Refresh can hide this button but never shows it, so a plain ad's skip button stays
        // hidden from here on.
        b->GetSceneObject().SetActive(rewarded);
        b->onClick.AddListener([this] { Close(); });
    }
    Refresh();
}

// Unscaled time keeps the countdown running while the game is slowed or paused. The step that
// crosses zero still refreshes, which brings up the close button; after that the guard ends the
// work.
void HouseAdCard::Update() {
    if (!open || remaining <= 0) return;
    remaining -= kest::Runtime::Current().time.unscaledDeltaTime;
    Refresh();
}

// Rounding up shows "3" from 3 s until 2 s are left and "1" down to the last fraction, so the
// number never reads 0 before the closing text replaces it.
void HouseAdCard::Refresh() {
    const bool over = remaining <= 0;
    if (kest::Text* t = countdown.Get())
        t->text = over ? std::string("Thanks for watching") : std::to_string(static_cast<int>(std::ceil(remaining)));
    if (kest::Button* b = closeButton.Get()) b->GetSceneObject().SetActive(over);
    if (kest::Button* b = skipButton.Get())
        if (over) b->GetSceneObject().SetActive(false);
}

// Clearing `open` first makes a second click harmless. The result and the callback are taken into
// locals before the object is destroyed, and the callback runs last, since it may start another ad
// and no member is touched after it. Skipping with 1.5 s left reports false.
void HouseAdCard::Close() {
    if (!open) return;
    open = false;
    const bool watched = CountdownOver();
    std::function<void(bool)> callback = std::move(closed);
    kest::Runtime::Current().Destroy(GetSceneObject());
    if (callback) callback(watched);
}

// Open and Refresh test each of these references for null, so a template that leaves one out only
// loses that element.
void HouseAdCard::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<HouseAdCard>("HouseAdCard")
        .Field("title", &HouseAdCard::title)
        .Field("countdown", &HouseAdCard::countdown)
        .Field("closeButton", &HouseAdCard::closeButton)
        .Field("skipButton", &HouseAdCard::skipButton);
}

// ---- the provider ------------------------------------------------------------------------------

HouseAdProvider::~HouseAdProvider() {
    // Without a runtime there is nothing to destroy the objects through.
    if (!kest::Runtime::HasCurrent()) return;
    if (kest::SceneObject* strip = bannerStrip.Get()) kest::Runtime::Current().Destroy(*strip);
    if (HouseAdCard* c = card.Get()) {
        c->Abandon();  // its callback points at this provider
        kest::Runtime::Current().Destroy(c->GetSceneObject());
    }
}

// A fill of 1 or 0 is answered without a draw, so only values between them advance the random
// sequence. With 0.8, a drawn 0.5 means available and 0.9 means not.
bool HouseAdProvider::Draw() const {
    if (settings.fill >= 1) return true;
    if (settings.fill <= 0) return false;
    return kest::Runtime::Current().random.Value() < settings.fill;
}

void HouseAdProvider::ShowInterstitialAd(std::string_view identifier) { ShowCard(false, identifier); }

void HouseAdProvider::ShowRewardedAd(std::string_view identifier) { ShowCard(true, identifier); }

// Shows one card at a time. A rewarded request that is refused, or whose card cannot be made, is
// still answered with false, so a caller waiting for the result is not left hanging.
void HouseAdProvider::ShowCard(bool rewarded, std::string_view identifier) {
    if (card) {
        kest::Log::Warning(kest::Str("House ads: \"", identifier, "\" asked for an ad while one is on screen"));
        if (rewarded && reports.rewardedFinished) reports.rewardedFinished(false);
        return;
    }
    kest::SceneObject* copy = Spawn("UI/HouseAdCard");
    HouseAdCard* c = copy ? copy->GetComponent<HouseAdCard>() : nullptr;
    if (!c) {
        // The template was made but carries no card component; being kept alive, the copy would
        // stay around if it were not destroyed here.
        if (copy) kest::Runtime::Current().Destroy(*copy);
        if (rewarded && reports.rewardedFinished) reports.rewardedFinished(false);
        return;
    }
    card = kest::Ref<HouseAdCard>(c);
    c->Open(rewarded, settings.seconds, [this, rewarded](bool watched) {
        // Reset before reporting, so a handler that asks for another ad at once is not turned away
        // because of the card that just closed.
        card.Reset();
        if (rewarded && reports.rewardedFinished) reports.rewardedFinished(watched);
    });
}

void HouseAdProvider::ShowBannerAd(bool bottom) {
    if (!settings.banner) return;
    if (!bannerStrip) {
        kest::SceneObject* copy = Spawn("UI/HouseAdBanner");
        if (!copy) return;
        bannerStrip = kest::Ref<kest::SceneObject>(copy);
    }
    // The strip's child is anchored to the chosen edge and as tall as the configured banner.
    kest::SceneObject& strip = *bannerStrip.Get();
    if (strip.GetTransform().ChildCount() > 0)
        if (auto* rect = kest::RectTransform::Of(strip.GetTransform().GetChild(0)->GetSceneObject())) {
            // 0 is the bottom edge and 1 the top. The anchors span the full width, and the pivot
            // sits on the same edge, so a height of 150 grows from that edge into the screen.
            const float edge = bottom ? 0.0f : 1.0f;
            rect->anchorMin = {0, edge};
            rect->anchorMax = {1, edge};
            rect->pivot = {0.5f, edge};
            rect->anchoredPosition = {0, 0};
            rect->sizeDelta = {0, settings.bannerHeight};
        }
    strip.SetActive(true);
    if (reports.bannerChanged) reports.bannerChanged(true, bottom, settings.bannerHeight);
}

// A strip that was never made or is already hidden causes no report, so listeners hear only of
// real changes.
void HouseAdProvider::HideBannerAd() {
    kest::SceneObject* strip = bannerStrip.Get();
    if (!strip || !strip->ActiveSelf()) return;
    strip->SetActive(false);
    if (reports.bannerChanged) reports.bannerChanged(false, false, settings.bannerHeight);
}

void InstallAdProvider(std::string_view setting) {
    AdsModule* ads = KestTemplate::Ads.Get();
    if (!ads) return;
    if (setting.empty() || setting == "none") {
        ads->SetProvider(nullptr);
        return;
    }
    std::string error;
    // Parsed before the module is touched, so a bad text leaves the current provider in place.
    const std::optional<HouseAdSettings> settings = HouseAdSettings::Parse(setting, &error);
    if (!settings) {
        kest::Log::Error(kest::Str("--ads \"", setting, "\": ", error, "; keeping the ad provider \"",
                                   ads->Provider().Name(), "\""));
        return;
    }
    ads->SetProvider(std::make_unique<HouseAdProvider>(*settings));
    kest::Log::Info(kest::Str("Ads: house provider, fill ", settings->fill, ", ", settings->seconds,
                              " s, banner ", settings->banner ? "on" : "off"));
}

}  // namespace KestTemplateNamespace
