// NotchCompensator: keeps chosen HUD panels clear of the screen's unsafe strips (notch, rounded
// corners, system bars) and of the banner ad. Top panels are pushed down, bottom panels up, by the
// unsafe strip on their side plus the banner's height when the banner sits there. Panels only ever
// move inwards: one the layout already placed further in stays, and nothing moves back when the
// banner goes. Follows the ads module's banner from its first frame until it is disabled (it does not
// subscribe again when re-enabled); without an ads module it lays out for the safe area alone.
#pragma once

#include <vector>

#include "runtime/ui/RectTransform.h"

namespace kest {
class FieldRegistry;
}

namespace KestTemplateNamespace {

class NotchCompensator : public kest::UIBehaviour {
public:
    // Canvas units that the full screen height maps to.
    float referenceResolution = 1080;
    std::vector<kest::Ref<kest::RectTransform>> topPanels;
    std::vector<kest::Ref<kest::RectTransform>> bottomPanels;

    void Start() override;
    void OnDisable() override;

    void Refresh();
    void OnBannerAdVisibilityChanged(bool isVisible);
    // Heights in screen pixels.
    void RefreshTop(float additionalObscuredHeight);
    void RefreshBottom(float additionalObscuredHeight);

    static void RegisterFields(kest::FieldRegistry& r);

protected:
    void OnUIAwake() override;

private:
    int subscription = 0;
};

}  // namespace KestTemplateNamespace
