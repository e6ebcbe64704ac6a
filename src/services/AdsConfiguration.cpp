#include "services/AdsConfiguration.h"

#include <cmath>

#include "runtime/core/Log.h"

namespace KestTemplateNamespace {

std::string AdsConfiguration::Validate() const {
    if (!std::isfinite(FailedAdRetryInterval) || FailedAdRetryInterval <= 0)
        return kest::Str(assetName, ": FailedAdRetryInterval must be a number above 0 (is ",
                         FailedAdRetryInterval, ")");
    if (!std::isfinite(InterstitialAdCooldown) || InterstitialAdCooldown < 0)
        return kest::Str(assetName, ": InterstitialAdCooldown must be a number of 0 or more (is ",
                         InterstitialAdCooldown, ")");
    return {};
}

}  // namespace KestTemplateNamespace
