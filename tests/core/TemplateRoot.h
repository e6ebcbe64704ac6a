// A headless runtime with the shipped template root (every module, from the shipped assets), a
// temporary data folder and a main camera, for tests of the template's level flow without the game.
// The ads module is replaced by one that counts interstitial requests and can hand out a reward.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "root/KestTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/render/Camera.h"
#include "runtime/services/AnalyticsService.h"
#include "services/AdsModule.h"

namespace kest::test {

// Counts the interstitial requests that got past the module's own guards, and delivers rewards.
class CountingAds : public KestTemplateNamespace::AdsModule {
public:
    int interstitialRequests = 0;
    bool IsInterstitialAdAvailable() override {
        ++interstitialRequests;
        return false;
    }
    void Reward() { PlaceReward({"coins", 1}); }
};

class TemplateRoot : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.seed = 7;
        options.dataDir = data.path;
        rt = std::make_unique<Engine>(options);
        InstallRuntimeSystems(*rt);
        KestTemplate::ResetAccessors();
        ASSERT_TRUE(KestTemplate::Initialize());
        KestTemplateSetup::Setup();
        SceneObject& camera = rt->CreateObject("Main Camera");
        camera.SetTag(Camera::MainCameraTag);
        camera.AddComponent<Camera>();
        SceneObject& adsObject = rt->CreateObject("Counting Ads");
        rt->KeepAlive(adsObject);
        ads = &adsObject.AddComponent<CountingAds>();
        ads->SetConfiguration(KestTemplate::Ads->Configuration());
        KestTemplate::Ads = ads;
        rt->Step();
    }
    void TearDown() override { KestTemplate::ResetAccessors(); }

    // The analytics ids recorded so far, oldest first.
    std::vector<std::string> AnalyticsIds() const {
        std::vector<std::string> ids;
        for (const AnalyticsRecord& r : AnalyticsService::For(*rt).Recent()) ids.push_back(r.id);
        return ids;
    }
    size_t CountOf(const std::string& id) const {
        const std::vector<std::string> ids = AnalyticsIds();
        return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
    }
    void Seconds(float s) { rt->RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    TempDir data;
    std::unique_ptr<Engine> rt;
    CountingAds* ads = nullptr;
};

}  // namespace kest::test
