/*
 * Rejects ad timing values that cannot be used and ties the asset's fields to their names in data
 * files.
 */
#include "services/AdsConfiguration.h"

#include "runtime/assets/FieldRegistry.h"

#include <cmath>

#include "runtime/core/Log.h"

namespace KestTemplateNamespace {

std::string AdsConfiguration::Validate() const {
    // The isfinite test is needed because NaN and infinity would both pass the comparison with 0.
    // Only the first bad field is reported.
    if (!std::isfinite(FailedAdRetryInterval) || FailedAdRetryInterval <= 0)
        return kest::Str(DisplayName(), ": FailedAdRetryInterval must be a number above 0 (is ",
                         FailedAdRetryInterval, ")");
    // Unlike the retry interval, 0 is accepted here and means no wait between interstitials.
    if (!std::isfinite(InterstitialAdCooldown) || InterstitialAdCooldown < 0)
        return kest::Str(DisplayName(), ": InterstitialAdCooldown must be a number of 0 or more (is ",
                         InterstitialAdCooldown, ")");
    return {};
}

}  // namespace KestTemplateNamespace

// Registering a field does not check its value; that is left to Validate.
void KestTemplateNamespace::AdsConfiguration::RegisterFields(kest::FieldRegistry& r) {
    r.AddAssetType<AdsConfiguration>("AdsConfiguration")
        .Field("MediationAppID", &AdsConfiguration::MediationAppID)
        .Field("FailedAdRetryInterval", &AdsConfiguration::FailedAdRetryInterval)
        .Field("InterstitialAdCooldown", &AdsConfiguration::InterstitialAdCooldown)
        .Field("DpiScaling", &AdsConfiguration::DpiScaling);
}
