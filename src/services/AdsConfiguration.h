// AdsConfiguration: the configuration asset of the ads module ("Default Ads Config", replaced by
// "AdsConfiguration" when present). The template root hands it to AdsModule::SetConfiguration. The
// module itself reads none of the four fields; they are carried for an attached ad network, and
// Validate keeps values that would make such a network spin (retry at once, for ever) out of the game.
// Assets are owned by whoever loaded them; the module keeps a Ref.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/assets/Asset.h"

namespace kest {
class FieldRegistry;
}

namespace KestTemplateNamespace {

class AdsConfiguration : public kest::Asset {
public:
    std::string MediationAppID;
    float FailedAdRetryInterval = 10;   // seconds before retrying a failed ad; must be above 0
    float InterstitialAdCooldown = 30;  // seconds between interstitials; 0 or more
    int32_t DpiScaling = 0;

    // The name messages use: the resource name it was loaded from, else this.
    std::string assetName = "AdsConfiguration";
    const std::string& DisplayName() const { return ResourceName().empty() ? assetName : ResourceName(); }

    // Empty when usable, else a message naming the asset and the field.
    std::string Validate() const;

    static void RegisterFields(kest::FieldRegistry& registry);
};

}  // namespace KestTemplateNamespace
