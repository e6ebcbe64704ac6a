#include "ui/NotchCompensator.h"

#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "services/AdsModule.h"

namespace KestTemplateNamespace {

void NotchCompensator::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<NotchCompensator>("NotchCompensator")
        .Field("referenceResolution", &NotchCompensator::referenceResolution)
        .Field("topPanels", &NotchCompensator::topPanels)
        .Field("bottomPanels", &NotchCompensator::bottomPanels)
        .Field("topStretchPanels", &NotchCompensator::topStretchPanels)
        .Field("topShiftPanels", &NotchCompensator::topShiftPanels);
}

void NotchCompensator::OnUIAwake() {
    std::erase_if(topPanels, [](const auto& p) { return !p; });
    std::erase_if(bottomPanels, [](const auto& p) { return !p; });
    std::erase_if(topStretchPanels, [](const auto& p) { return !p; });
    std::erase_if(topShiftPanels, [](const auto& p) { return !p; });
    for (const auto& p : topShiftPanels) shiftPanelsAuthoredY.push_back(p->anchoredPosition.y);
}

void NotchCompensator::Start() {
    if (AdsModule* ads = KestTemplate::Ads.Get()) {
        kest::Ref<NotchCompensator> self(this);
        subscription = ads->OnBannerAdVisibilityChanged.Subscribe([self](bool visible) {
            if (self) self->OnBannerAdVisibilityChanged(visible);
        });
    }
    Refresh();
}

void NotchCompensator::OnDisable() {
    if (subscription == 0) return;
    if (AdsModule* ads = KestTemplate::Ads.Get()) ads->OnBannerAdVisibilityChanged.Unsubscribe(subscription);
    subscription = 0;
}

void NotchCompensator::Refresh() {
    if (const AdsModule* ads = KestTemplate::Ads.Get()) {
        OnBannerAdVisibilityChanged(ads->BannerAdVisible());
        return;
    }
    RefreshTop(0);
    RefreshBottom(0);
}

void NotchCompensator::OnBannerAdVisibilityChanged(bool isVisible) {
    const AdsModule* ads = KestTemplate::Ads.Get();
    // A hidden banner counts as 0 pixels, and the safe area is still applied.
    const float banner = ads && isVisible ? ads->BannerAdHeightInPixels() : 0.0f;
    const bool atBottom = ads && ads->BannerAdAtBottom();
    RefreshTop(atBottom ? 0 : banner);
    RefreshBottom(atBottom ? banner : 0);
}

void NotchCompensator::RefreshTop(float additionalObscuredHeight) {
    if (topPanels.empty() && topStretchPanels.empty() && topShiftPanels.empty()) return;
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    if (screen.height <= 0) return;
    const float h = static_cast<float>(screen.height);
    const float safeTop = screen.safeArea.y + screen.safeArea.height;
    const float y = -(referenceResolution * (h - safeTop + additionalObscuredHeight) / h);
    for (const auto& ref : topPanels)
        if (kest::RectTransform* panel = ref.Get())
            if (panel->anchoredPosition.y > y) panel->SetAnchoredPosition({panel->anchoredPosition.x, y});
    // A stretched panel's top edge sits at offset `top` from its parent's top; its bottom stays put.
    for (const auto& ref : topStretchPanels)
        if (kest::RectTransform* panel = ref.Get()) {
            const float bottom = panel->anchoredPosition.y - panel->sizeDelta.y * panel->pivot.y;
            const float top = panel->anchoredPosition.y + panel->sizeDelta.y * (1 - panel->pivot.y);
            if (top <= y) continue;
            const float height = y - bottom;
            panel->sizeDelta = {panel->sizeDelta.x, height};
            panel->SetAnchoredPosition({panel->anchoredPosition.x, bottom + height * panel->pivot.y});
        }
    for (size_t i = 0; i < topShiftPanels.size(); ++i)
        if (kest::RectTransform* panel = topShiftPanels[i].Get()) {
            const float target = shiftPanelsAuthoredY[i] + y;
            if (panel->anchoredPosition.y > target)
                panel->SetAnchoredPosition({panel->anchoredPosition.x, target});
        }
}

void NotchCompensator::RefreshBottom(float additionalObscuredHeight) {
    if (bottomPanels.empty()) return;
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    if (screen.height <= 0) return;
    const float h = static_cast<float>(screen.height);
    // The same scaling with a positive sign: safe y 60 plus a 100 pixel banner gives 1080 * 160 /
    // 2400 = 72, so a panel at 40 rises to 72 and one at 90 stays.
    const float y = referenceResolution * (screen.safeArea.y + additionalObscuredHeight) / h;
    for (const auto& ref : bottomPanels)
        if (kest::RectTransform* panel = ref.Get())
            if (panel->anchoredPosition.y < y) panel->SetAnchoredPosition({panel->anchoredPosition.x, y});
}

}  // namespace KestTemplateNamespace
