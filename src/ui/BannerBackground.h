// BannerBackground: the coloured strip drawn behind the banner ad. This is the small surface the ads
// module relies on (colour it, switch it on or off); the banner layout work (placing the strip at the
// banner's edge, following its height) builds on this class. The ads module keeps a Ref to it and
// calls it from ShowBannerAdBackground / HideBannerAdBackground.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/SceneObject.h"

namespace KestTemplateNamespace {

class BannerBackground : public kest::Component {
public:
    // The strip's colour; authored, and replaced by SetColor.
    kest::Color color{0, 0, 0, 1};

    void SetColor(kest::Color value) { color = value; }
    // Turns the strip's object on or off.
    void SetBackgroundActive(bool active) { GetSceneObject().SetActive(active); }
};

}  // namespace KestTemplateNamespace
