// NotchCompensator: keeps chosen HUD panels clear of the screen's unsafe strips (notch, rounded
// corners, system bars) and of the banner ad. Top panels are pushed down, bottom panels up, by the
// unsafe strip on their side plus the banner's height when the banner sits there. Panels only ever
// move inwards: one the layout already placed further in stays, and nothing moves back when the
// banner goes. Follows the ads module's banner from its first frame until it is disabled (it does not
// subscribe again when re-enabled); without an ads module it lays out for the safe area alone.
// Top stretch panels (a whole menu stretched over its canvas) keep their bottom edge and have their
// top edge pulled down the same way, so what is anchored to their top clears the banner while what is
// anchored to their bottom stays, and a scroll view stretched between the two gets shorter. Top shift
// panels (anchored anywhere) move down from where they were authored by the height the top loses, so
// a group of them keeps its own spacing.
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
    std::vector<kest::Ref<kest::RectTransform>> topStretchPanels;  // anchored 0..1 vertically
    std::vector<kest::Ref<kest::RectTransform>> topShiftPanels;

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
    std::vector<float> shiftPanelsAuthoredY;  // the anchored y of each top shift panel at creation
};

}  // namespace KestTemplateNamespace
