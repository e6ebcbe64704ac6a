// BannerBackground: the coloured strip drawn behind the banner ad. The ads module switches it on and
// colours it when it shows the banner background, and switches it off when it hides it; while enabled
// the strip follows the banner itself: its image shows only while the banner is visible, anchored to
// the banner's edge and as tall as the banner plus the unsafe strip on that side of the screen (so the
// colour also fills a notch or home-indicator area next to the banner).
// Lifetime: a UI component in the template root's tree; subscribes to the ads module's banner event
// while enabled (once, however often it is enabled). Main thread only.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace KestTemplateNamespace {

class BannerBackground : public kest::UIBehaviour {
public:
    // The strip's colour; authored, and replaced by SetColor.
    kest::Color color{0, 0, 0, 1};
    // The strip behind the banner, and the canvas that holds it (what SetActive switches; without a
    // canvas, this component's own object).
    kest::Ref<kest::Image> background;
    kest::Ref<kest::Canvas> canvas;

    void SetColor(kest::Color value);
    void SetActive(bool isActive);
    // The ads module's name for SetActive.
    void SetBackgroundActive(bool active) { SetActive(active); }
    void BannerAdVisibilityChanged(bool isVisible);

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnUIAwake() override;

private:
    kest::Ref<kest::RectTransform> backgroundTransform;
    int subscription = 0;
};

}  // namespace KestTemplateNamespace
