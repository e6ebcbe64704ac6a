#include <gtest/gtest.h>

#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/services/Haptics.h"
#include "runtime/storage/PreferenceStore.h"

using namespace kest;

TEST(HapticsTest, PlayedHapticsAreRecordedAndLogged) {
    Runtime rt;
    Haptics& h = Haptics::Install(rt);
    EXPECT_EQ(Haptics::Current(), &h);
    h.Initialize();
    LogCapture cap;
    // Two frames pass before the first Play, which is why the recorded frame number is 2.
    rt.RunFrames(2);
    h.Play(HapticKind::Selection);
    h.Play(HapticKind::Success);
    h.Play(HapticKind::Failure);
    ASSERT_EQ(h.Played().size(), 3u);
    EXPECT_EQ(h.Played()[1].kind, HapticKind::Success);
    EXPECT_EQ(h.Played()[1].frame, 2);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Haptic: success"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Haptic: failure"));

    h.SetVibrationEnabled(false);
    h.Play(HapticKind::Warning);
    EXPECT_EQ(h.Played().size(), 3u) << "nothing plays while vibration is off";
    EXPECT_FALSE(cap.Contains(LogLevel::Info, "Haptic: warning"));
}

TEST(HapticsTest, PlayBeforeInitializeIsReportedAndSkipped) {
    Runtime rt;
    Haptics& h = Haptics::Install(rt);
    LogCapture cap;
    h.Play(HapticKind::Success);
    EXPECT_TRUE(h.Played().empty());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning,
                             "Haptics: Play(success) called before Initialize; call Initialize first"));
}

// The template's callers play through PlayHaptic: before Initialize, or with no service at all, it
// skips without the misuse warning; once initialised it plays like Play.
TEST(HapticsTest, PlayHapticSkipsQuietlyUntilTheServiceIsReady) {
    LogCapture cap;
    {
        Runtime bare;
        PlayHaptic(HapticKind::Selection);  // no service installed
    }
    Runtime rt;
    Haptics& h = Haptics::Install(rt);
    PlayHaptic(HapticKind::Warning);
    EXPECT_TRUE(h.Played().empty());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
    h.Initialize();
    PlayHaptic(HapticKind::Warning);
    ASSERT_EQ(h.Played().size(), 1u);
    EXPECT_EQ(h.Played()[0].kind, HapticKind::Warning);
}

TEST(HapticsTest, VibrationFlagIsKeptInThePreferenceStore) {
    TempDir dir;
    Runtime rt;
    {
        PreferenceStore prefs(dir.path);
        Haptics& h = Haptics::Install(rt);
        h.Initialize(&prefs);
        EXPECT_TRUE(h.VibrationEnabled()) << "absent means on";
        h.SetVibrationEnabled(false);
        // The installed Haptics outlives prefs, so it is initialized again without a store before
        // prefs goes out of scope at the end of this block.
        h.Initialize(nullptr);
    }
    PreferenceStore reloaded(dir.path);
    EXPECT_EQ(reloaded.GetInt("Kest_VibrationEnabled", -1), 0) << "saved at once";
    // A separate object has no flag in memory from the earlier calls, so a false here can only
    // come from the store.
    Haptics fresh;
    fresh.Initialize(&reloaded);
    EXPECT_FALSE(fresh.VibrationEnabled());
}

TEST(HapticsTest, AReportedMotorRunsEachHapticPlayedWhileVibrationIsOn) {
    Runtime rt;
    Haptics& h = Haptics::Install(rt);
    h.Initialize();
    std::vector<HapticKind> motor;
    h.SetMotor(HapticsMotor::Present, [&](HapticKind kind) { motor.push_back(kind); });
    EXPECT_EQ(h.Motor(), HapticsMotor::Present);
    h.Play(HapticKind::Success);
    h.SetVibrationEnabled(false);
    h.Play(HapticKind::Failure);
    EXPECT_EQ(motor, std::vector<HapticKind>{HapticKind::Success});
}
