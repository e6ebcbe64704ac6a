/*
 * Drives AdsModule through a subclass that opens the entries an ad network would use, so a test
 * can place rewards, change banner visibility and set the interstitial time gate by hand. Each
 * test builds its own engine with the module attached to an object, and requests are refused with
 * a logged error until a configuration is set. Rewards wait for the next engine step before they
 * reach a callback, while banner changes reach their subscribers inside the call.
 */
#include "services/AdsModule.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "ui/BannerBackground.h"

using namespace KestTemplateNamespace;

namespace {

// Stands where an attached ad network would: counts availability questions and reaches the entries
// a network uses.
class NetworkAds : public AdsModule {
public:
    // Shows from outside how far ShowInterstitialAd got: the count stays put when the
    // configuration guard, the skip flag or the time gate stops a request before the availability
    // question.
    int interstitialQuestions = 0;
    bool IsInterstitialAdAvailable() override {
        ++interstitialQuestions;
        return AdsModule::IsInterstitialAdAvailable();
    }
    void Reward(std::string currency, int amount) { PlaceReward({std::move(currency), amount}); }
    void Banner(bool visible) { BannerAdVisibilityChanged(visible); }
    void SetGate(float t) { nextInterstitialAdShowTime = t; }
    void SetHeight(float h) { calculatedBannerAdHeight = h; }
};

class AdsModuleTest : public ::testing::Test {
protected:
    // Must be declared before ads, whose initialiser creates its object in this engine; members
    // are initialised in declaration order.
    kest::Engine rt;
    NetworkAds& ads = rt.CreateObject("Ads").AddComponent<NetworkAds>();
    // Handed over by address, and Configuration() returns that same address, so the tests compare
    // pointers rather than values.
    AdsConfiguration config;
};

TEST_F(AdsModuleTest, GuardLogsForEveryRequestWithoutConfiguration) {
    kest::LogCapture cap;
    EXPECT_FALSE(ads.IsInterstitialAdAvailable());
    EXPECT_FALSE(ads.IsRewardedAdAvailable());
    ads.ShowBannerAd(true);
    ads.HideBannerAd();
    ads.ShowInterstitialAd();
    bool called = false;
    ads.ShowRewardedAd([&](const AdsModule::RewardedAdReward&) { called = true; }, "rewarded_shop_coin");
    // One error for each of the six requests above: two availability questions, banner show and
    // hide, one interstitial and one rewarded ad.
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 6u);
    for (const auto& e : cap.Entries()) EXPECT_EQ(e.message, "Call SetConfiguration before showing ads!");
    EXPECT_FALSE(ads.HasRewardedAdCallback());  // the request was dropped
    // A reward that arrives after the refused request must find no callback to run, even once a
    // frame has passed.
    ads.Reward("coin", 5);
    rt.Step();
    EXPECT_FALSE(called);
    EXPECT_FALSE(ads.AdsEnabled());
}

TEST_F(AdsModuleTest, SkipFlagSurvivesTheGuardAndIsConsumedOnce) {
    ads.SkipNextInterstitialAd();
    {
        kest::LogCapture cap;
        // The guard has to return before the flag is touched; consuming it here would let the next
        // real request show an ad.
        ads.ShowInterstitialAd();
        EXPECT_TRUE(cap.Contains(kest::LogLevel::Error, AdsModule::GUARD_ERROR));
    }
    EXPECT_TRUE(ads.IsSkippingNextInterstitialAd());
    ads.SetConfiguration(&config);
    // The first request with a configuration uses up the flag and stops before the availability
    // question, so the one after it is the first to be counted.
    ads.ShowInterstitialAd();
    EXPECT_FALSE(ads.IsSkippingNextInterstitialAd());
    EXPECT_EQ(ads.interstitialQuestions, 0);  // swallowed
    ads.ShowInterstitialAd();
    EXPECT_EQ(ads.interstitialQuestions, 1);
}

TEST_F(AdsModuleTest, TimeGateUsesRealTime) {
    ads.SetConfiguration(&config);
    ads.SetGate(1.0f);
    rt.time.timeScale = 0;  // game time stands still; the gate must still open
    // Real time is still below the gate of 1, so the request ends before the availability
    // question.
    ads.ShowInterstitialAd();
    EXPECT_EQ(ads.interstitialQuestions, 0);
    // These steps carry real time past 1 while a time scale of 0 holds game time still; a gate
    // that read game time would stay shut.
    rt.RunFrames(61);
    ads.ShowInterstitialAd();
    EXPECT_EQ(ads.interstitialQuestions, 1);
}

TEST_F(AdsModuleTest, ConfigurationNullSameAndInvalidKeepThePrevious) {
    ads.SetConfiguration(&config);
    // Null is ignored and does not clear the configuration.
    ads.SetConfiguration(nullptr);
    EXPECT_EQ(ads.Configuration(), &config);
    ads.SetConfiguration(&config);
    EXPECT_EQ(ads.Configuration(), &config);

    struct Case {
        float retry, cooldown;
        std::string message;
    };
    // Every comparison with NaN is false, so a check for "0 or less" would let it through; the
    // value has to be proved above 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {0, 30, "Broken Ads: FailedAdRetryInterval must be a number above 0 (is 0)"},
        {nan, 30, "Broken Ads: FailedAdRetryInterval must be a number above 0 (is nan)"},
        {10, -1, "Broken Ads: InterstitialAdCooldown must be a number of 0 or more (is -1)"},
    };
    for (const Case& c : cases) {
        AdsConfiguration broken;
        broken.assetName = "Broken Ads";
        broken.FailedAdRetryInterval = c.retry;
        broken.InterstitialAdCooldown = c.cooldown;
        kest::LogCapture cap;
        ads.SetConfiguration(&broken);
        EXPECT_TRUE(
            cap.Contains(kest::LogLevel::Error, c.message + "; keeping the previous ads configuration"))
            << c.message;
        EXPECT_EQ(ads.Configuration(), &config);
    }
    AdsConfiguration other;
    // Zero is a valid cooldown, whereas the retry interval must be above it.
    other.InterstitialAdCooldown = 0;
    ads.SetConfiguration(&other);
    EXPECT_EQ(ads.Configuration(), &other);
}

TEST_F(AdsModuleTest, OnlyTheLastRewardedCallbackRunsOnceFromTheFrame) {
    ads.SetConfiguration(&config);
    std::vector<std::string> calls;
    ads.ShowRewardedAd([&](const AdsModule::RewardedAdReward& r) { calls.push_back("first " + r.currency); });
    // This request replaces the waiting one, so the first callback is dropped without being
    // called.
    ads.ShowRewardedAd([&](const AdsModule::RewardedAdReward& r) {
        calls.push_back("second " + r.currency + std::to_string(r.amount));
    });
    ads.Reward("coin", 50);
    EXPECT_TRUE(calls.empty());  // delivered from the module's frame step, not where it is placed
    rt.Step();
    EXPECT_EQ(calls, std::vector<std::string>{"second coin50"});
    EXPECT_FALSE(ads.HasRewardedAdCallback());
    // No callback is waiting now; the step still takes this reward, so it cannot be paid out to a
    // later request.
    ads.Reward("coin", 50);
    rt.Step();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(ads.HasPendingReward());  // consumed and lost
}

TEST_F(AdsModuleTest, RewardCallbackMayAskForTheNextAd) {
    ads.SetConfiguration(&config);
    int second = 0;
    ads.ShowRewardedAd([&](const AdsModule::RewardedAdReward&) {
        // The module must let go of the outer callback before running it. Clearing it afterwards
        // would wipe out the request made here.
        ads.ShowRewardedAd([&](const AdsModule::RewardedAdReward&) { ++second; });
    });
    ads.Reward("coin", 1);
    rt.Step();
    // Still waiting, so the reward that ran the outer callback was not also spent on the nested
    // one.
    EXPECT_TRUE(ads.HasRewardedAdCallback());
    ads.Reward("coin", 1);
    rt.Step();
    EXPECT_EQ(second, 1);
}

TEST_F(AdsModuleTest, BannerVisibilityStateAndSubscribers) {
    std::vector<std::string> seen;
    const int a = ads.OnBannerAdVisibilityChanged.Subscribe([&](bool v) { seen.push_back(v ? "a+" : "a-"); });
    // Subscribers run in the order they were added, so this one stands between a and c and keeps c
    // from being called.
    ads.OnBannerAdVisibilityChanged.Subscribe([&](bool) { throw std::runtime_error("layout broke"); });
    ads.OnBannerAdVisibilityChanged.Subscribe([&](bool v) { seen.push_back(v ? "c+" : "c-"); });
    ads.OnBannerAdVisibilityChanged.Unsubscribe(999);  // absent: nothing

    kest::LogCapture cap;
    ads.SetHeight(120);
    ads.Banner(true);
    EXPECT_TRUE(ads.BannerAdVisible());
    EXPECT_EQ(ads.BannerAdHeightInPixels(), 120);
    EXPECT_EQ(seen, std::vector<std::string>{"a+"});  // the thrower ends this change's calls
    EXPECT_TRUE(
        cap.Contains(kest::LogLevel::Error, "AdsModule: a banner visibility subscriber threw: layout broke"));

    ads.OnBannerAdVisibilityChanged.Unsubscribe(a);
    // With a removed the thrower comes first, yet the banner state must change all the same.
    ads.Banner(false);
    EXPECT_FALSE(ads.BannerAdVisible());
    EXPECT_EQ(ads.BannerAdHeightInPixels(), 0);
    EXPECT_FALSE(ads.BannerAdAtBottom());
}

TEST_F(AdsModuleTest, HeightIsZeroBeforeTheFirstFrame) {
    ads.SetHeight(80);
    // The height set above is lost here. The previous test makes no step, which is why its 120
    // survives.
    rt.Step();  // Start resets the calculated height
    ads.Banner(true);
    EXPECT_EQ(ads.BannerAdHeightInPixels(), 0);
}

TEST_F(AdsModuleTest, BannerBackgroundIsShownColouredAndHidden) {
    ads.ShowBannerAdBackground({1, 0, 0, 1});  // none set: nothing happens
    auto& strip = rt.CreateObject("Banner Background").AddComponent<BannerBackground>();
    // Starts inactive, so the check below proves that showing the background activates the object
    // as well as colouring it.
    strip.GetSceneObject().SetActive(false);
    ads.bannerAdBackground = kest::Ref<BannerBackground>(&strip);
    ads.ShowBannerAdBackground({0.2f, 0.4f, 0.6f, 1});
    EXPECT_TRUE(strip.GetSceneObject().ActiveSelf());
    EXPECT_EQ(strip.color.g, 0.4f);
    ads.HideBannerAdBackground();
    EXPECT_FALSE(strip.GetSceneObject().ActiveSelf());
}

}  // namespace
