// The house ad provider behind the ads module: its settings text, fill deciding availability, a
// rewarded card watched to the end or closed early, the banner strip, and the module's skip flag and
// interstitial time gate standing in front of it.
#include "services/HouseAdProvider.h"

#include <gtest/gtest.h>

#include <memory>

#include "root/TemplateTypes.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "services/AdsModule.h"

using namespace KestTemplateNamespace;

namespace {

class HouseAdProviderTest : public ::testing::Test {
protected:
    HouseAdProviderTest() {
        rt.RegisterTypes(&RegisterTemplateTypes);
        config.MediationAppID = "test";
        ads.SetConfiguration(&config);
    }
    // The reference is taken before the move because the module then owns the provider. It must
    // not be used after the next call to Use, which replaces that provider.
    HouseAdProvider& Use(HouseAdSettings settings) {
        auto provider = std::make_unique<HouseAdProvider>(settings);
        HouseAdProvider& ref = *provider;
        ads.SetProvider(std::move(provider));
        return ref;
    }
    // Adding 0.5 rounds to the nearest whole frame, so a quotient that lands just under an integer
    // does not lose a step. With a step of 1/60 s, 1.1 s becomes 66 frames.
    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(seconds / rt.Options().headlessStep + 0.5f);
        for (int i = 0; i < frames; ++i) rt.Step();
    }

    // rt has to be declared before ads, whose initializer creates an object in it.
    kest::Engine rt;
    AdsModule& ads = rt.CreateObject("Ads").AddComponent<AdsModule>();
    AdsConfiguration config;
    int rewards = 0;
    AdsModule::RewardedAdCallback countReward = [this](const AdsModule::RewardedAdReward&) { ++rewards; };
};

TEST(HouseAdSettingsTest, ParsesTheCommandLineText) {
    std::string error;
    const auto plain = HouseAdSettings::Parse("house", &error);
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->fill, 1);
    const auto full = HouseAdSettings::Parse("house:fill=0.25,seconds=2,banner=off,height=90", &error);
    ASSERT_TRUE(full) << error;
    EXPECT_FLOAT_EQ(full->fill, 0.25f);
    EXPECT_FLOAT_EQ(full->seconds, 2);
    EXPECT_FALSE(full->banner);
    EXPECT_FLOAT_EQ(full->bannerHeight, 90);
    // In turn: an unknown provider name, a fill above 1, a zero duration, a banner word that is
    // not accepted, an unknown key, and a key without a value.
    for (const char* bad : {"houses", "house:fill=2", "house:seconds=0", "house:banner=yes", "house:colour=red",
                            "house:fill"}) {
        // Cleared on every pass, or the message from the previous bad text would satisfy the check
        // for this one.
        error.clear();
        EXPECT_FALSE(HouseAdSettings::Parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(HouseAdProviderTest, FillDecidesAvailabilityAndTheGuardStaysInFront) {
    EXPECT_FALSE(ads.AdsEnabled());  // the default provider: no ads
    EXPECT_FALSE(ads.IsRewardedAdAvailable());

    Use({.fill = 0});
    EXPECT_TRUE(ads.AdsEnabled());
    // Asked twenty times because a fill between the two extremes may answer differently from call
    // to call. At 0 neither kind of ad may ever be available, and at 1 both must be each time.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(ads.IsInterstitialAdAvailable() || ads.IsRewardedAdAvailable());
    Use({.fill = 1});
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(ads.IsInterstitialAdAvailable() && ads.IsRewardedAdAvailable());

    // A module without a configuration refuses before the provider is asked.
    AdsModule& bare = rt.CreateObject("Bare").AddComponent<AdsModule>();
    bare.SetProvider(std::make_unique<HouseAdProvider>(HouseAdSettings{.fill = 1}));
    kest::LogCapture cap;
    EXPECT_FALSE(bare.IsRewardedAdAvailable());
    bare.ShowRewardedAd(countReward);
    // One error comes from the availability question and one from the attempt to show.
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 2u);
}

TEST_F(HouseAdProviderTest, ARewardedAdWatchedToTheEndRewardsOnceFromTheNextFrame) {
    HouseAdProvider& house = Use({.fill = 1, .seconds = 2});
    ads.ShowRewardedAd(countReward, "level_fail_v2_retry");
    ASSERT_NE(house.Card(), nullptr);
    RunSeconds(1);
    EXPECT_FALSE(house.Card()->CountdownOver());
    // Together with the first second this makes 2.1 s, just past the card's two-second countdown.
    RunSeconds(1.1f);
    ASSERT_TRUE(house.Card()->CountdownOver());
    house.Card()->Close();
    EXPECT_EQ(house.Card(), nullptr);
    EXPECT_EQ(rewards, 0);  // placed, not yet delivered
    EXPECT_TRUE(ads.HasPendingReward());
    // Close only leaves the reward pending; the callback runs during a later engine step, so code
    // that expects it inside Close would see nothing.
    rt.Step();
    EXPECT_EQ(rewards, 1);
    // Further frames show that the pending reward was used up by its delivery and is not handed
    // out again.
    RunSeconds(0.5f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(HouseAdProviderTest, ARewardedAdClosedEarlyRewardsNothing) {
    HouseAdProvider& house = Use({.fill = 1, .seconds = 2});
    ads.ShowRewardedAd(countReward, "rewarded_shop_coin");
    RunSeconds(1);
    ASSERT_NE(house.Card(), nullptr);
    // Closed after one of its two seconds, so no reward may be placed, neither delivered nor left
    // pending.
    house.Card()->Close();
    RunSeconds(0.5f);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(ads.HasPendingReward());
}

TEST_F(HouseAdProviderTest, TheSkipFlagAndTheTimeGateStandInFrontOfTheInterstitial) {
    // The module already holds a pointer to config from the fixture's constructor, so the new
    // cooldown reaches it without another SetConfiguration.
    config.InterstitialAdCooldown = 2;
    HouseAdProvider& house = Use({.fill = 1, .seconds = 0.5f});
    ads.SkipNextInterstitialAd();
    ads.ShowInterstitialAd();
    EXPECT_EQ(house.Card(), nullptr);  // swallowed by the skip flag
    // The skip flag covers a single call, and the skipped call must not start the cooldown, or
    // this one would be refused too.
    ads.ShowInterstitialAd();
    ASSERT_NE(house.Card(), nullptr);
    RunSeconds(0.6f);
    house.Card()->Close();
    ads.ShowInterstitialAd();
    EXPECT_EQ(house.Card(), nullptr);  // inside the cooldown
    // This is 2.2 s after the card opened but only 1.6 s after it closed. With a cooldown of 2 s
    // the next ad passes only because the gate does not count from the close.
    RunSeconds(1.6f);
    ads.ShowInterstitialAd();
    EXPECT_NE(house.Card(), nullptr);
}

TEST_F(HouseAdProviderTest, TheBannerStripReportsItsEdgeAndHeight) {
    Use({.bannerHeight = 120});
    int changes = 0;
    ads.OnBannerAdVisibilityChanged.Subscribe([&](bool) { ++changes; });
    ads.ShowBannerAd(true);
    EXPECT_TRUE(ads.BannerAdVisible());
    EXPECT_TRUE(ads.BannerAdAtBottom());
    EXPECT_FLOAT_EQ(ads.BannerAdHeightInPixels(), 120);
    ads.HideBannerAd();
    EXPECT_FALSE(ads.BannerAdVisible());
    EXPECT_FLOAT_EQ(ads.BannerAdHeightInPixels(), 0);
    // One change for showing and one for hiding.
    EXPECT_EQ(changes, 2);

    // A provider whose banner is off leaves the strip hidden even when the module is asked to show
    // it.
    Use({.banner = false});
    ads.ShowBannerAd(false);
    EXPECT_FALSE(ads.BannerAdVisible());
}

}  // namespace
