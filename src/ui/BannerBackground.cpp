#include "ui/BannerBackground.h"

#include "root/KestTemplate.h"
#include "runtime/core/Runtime.h"
#include "services/AdsModule.h"

namespace KestTemplateNamespace {

void BannerBackground::OnUIAwake() {
    if (kest::Image* image = background.Get())
        backgroundTransform = kest::Ref<kest::RectTransform>(&image->GetRectTransform());
}

void BannerBackground::SetColor(kest::Color value) {
    color = value;
    if (kest::Image* image = background.Get()) image->color = value;
}

void BannerBackground::SetActive(bool isActive) {
    kest::Canvas* c = canvas.Get();
    (c ? c->GetSceneObject() : GetSceneObject()).SetActive(isActive);
}

void BannerBackground::OnEnable() {
    AdsModule* ads = KestTemplate::Ads.Get();
    if (!ads) return;
    // Drops an id left from an earlier enable, so the handler is not registered twice.
    if (subscription != 0) ads->OnBannerAdVisibilityChanged.Unsubscribe(subscription);
    kest::Ref<BannerBackground> self(this);
    // The callback captures a Ref and tests it, so a call after the component is gone does
    // nothing.
    subscription = ads->OnBannerAdVisibilityChanged.Subscribe([self](bool visible) {
        if (self) self->BannerAdVisibilityChanged(visible);
    });
    BannerAdVisibilityChanged(ads->BannerAdVisible());
}

void BannerBackground::OnDisable() {
    if (subscription == 0) return;
    if (AdsModule* ads = KestTemplate::Ads.Get()) ads->OnBannerAdVisibilityChanged.Unsubscribe(subscription);
    subscription = 0;
}

void BannerBackground::BannerAdVisibilityChanged(bool isVisible) {
    kest::Image* image = background.Get();
    if (!image) return;
    image->SetEnabled(isVisible);
    const AdsModule* ads = KestTemplate::Ads.Get();
    kest::RectTransform* rect = backgroundTransform.Get();
    if (!isVisible || !ads || !rect) return;
    const bool bottom = ads->BannerAdAtBottom();
    // Both anchors and the pivot take this one value, so the strip's height grows inwards from
    // that edge.
    const float edge = bottom ? 0.0f : 1.0f;
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    // Safe area y counts from the bottom: on a 2400 high screen with safe y 60 and height 2200,
    // the bottom inset is 60 and the top one 2400 - 2260 = 140.
    const float inset = bottom ? screen.safeArea.y
                               : static_cast<float>(screen.height) - (screen.safeArea.y + screen.safeArea.height);
    rect->anchorMin = {rect->anchorMin.x, edge};
    rect->anchorMax = {rect->anchorMax.x, edge};
    rect->pivot = {rect->pivot.x, edge};
    rect->SetSize({rect->Size().x, ads->BannerAdHeightInPixels() + inset});
}

}  // namespace KestTemplateNamespace
