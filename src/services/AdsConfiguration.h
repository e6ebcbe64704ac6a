// AdsConfiguration: the configuration asset of the ads module ("Default Ads Config", replaced by
// "AdsConfiguration" when present). The template root hands it to AdsModule::SetConfiguration. The
// module itself reads none of the four fields; they are carried for an attached ad network, and
// Validate keeps values that would make such a network spin (retry at once, for ever) out of the game.
// Assets are owned by whoever loaded them; the module keeps a Ref.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/Object.h"

namespace KestTemplateNamespace {

class AdsConfiguration : public kest::Object {
public:
    std::string MediationAppID;
    float FailedAdRetryInterval = 10;   // seconds before retrying a failed ad; must be above 0
    float InterstitialAdCooldown = 30;  // seconds between interstitials; 0 or more
    int32_t DpiScaling = 0;

    // The resource name it was loaded from, for messages (not an authored field).
    std::string assetName = "AdsConfiguration";

    // Empty when usable, else a message naming the asset and the field.
    std::string Validate() const;
};

}  // namespace KestTemplateNamespace
