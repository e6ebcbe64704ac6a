/*
 * Steps a runtime without a sound card and follows how sound sources keep time, stop, pause and
 * compute their loudness. A source advances by its own clock at each step, so exact frame counts
 * can be expected from the clip's length, at 60 frames per second. The last test covers where the
 * listener is, which the audio system works out on demand from the listeners known to it. Each
 * runtime needs AudioSystem::Install before sources are played or the listener is asked for.
 */
#include <gtest/gtest.h>

#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/null/NullAudioBackend.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"

using namespace kest;

namespace {
class SoundSourceTest : public ::testing::Test {
protected:
    SoundSourceTest() : audio(AudioSystem::Install(rt)) {}
    SoundSource& MakeSource(const SoundClip& c) {
        auto& s = rt.CreateObject("source").AddComponent<SoundSource>();
        // The clip field wants a pointer to a non-const object, while the tests hand in clips as
        // const; the cast bridges the two.
        s.clip = const_cast<SoundClip*>(&c);
        return s;
    }
    // Frames until the source stops, or -1 after `limit`.
    int FramesUntilStopped(SoundSource& s, int limit) {
        // Counting starts at 1, so the result is the number of steps taken, including the one in
        // which the source stopped.
        for (int i = 1; i <= limit; ++i) {
            rt.Step();
            if (!s.IsPlaying()) return i;
        }
        return -1;
    }
    // Declared before audio because members are initialised in declaration order, and Install
    // needs a finished runtime.
    Runtime rt;
    AudioSystem& audio;
    // Half a second at 1 kHz.
    SoundClip halfSecond{"half", 1000, 1, std::vector<int16_t>(500, 0)};
};
}  // namespace

TEST_F(SoundSourceTest, NonLoopingSourceStopsAtTheClipsEndHeadless) {
    SoundSource& s = MakeSource(halfSecond);
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(FramesUntilStopped(s, 100), 30) << "0.5 s at 60 frames per second";
    // Reaching the end rewinds the source as Stop does, so a later Play would start from the
    // beginning.
    EXPECT_EQ(s.Time(), 0.0f);
    EXPECT_EQ(audio.PlayingCount(), 0u);
}

TEST_F(SoundSourceTest, TimeIsRealTimeTimesPitch) {
    SoundSource& fast = MakeSource(halfSecond);
    fast.pitch = 2;
    fast.Play();
    Time::SetTimeScale(0);  // sound does not follow the game's time scale
    // At pitch 2 the half second clip lasts 0.25 seconds, which is 15 frames at 60 per second. A
    // clock that followed the time scale would never get there.
    EXPECT_EQ(FramesUntilStopped(fast, 100), 15);

    SoundSource& looped = MakeSource(halfSecond);
    looped.loop = true;
    looped.Play();
    rt.RunFrames(36);  // 0.6 s
    EXPECT_TRUE(looped.IsPlaying());
    // The position wraps instead of being reset to zero: 0.6 seconds into a 0.5 second clip leaves
    // 0.1.
    EXPECT_NEAR(looped.Time(), 0.1f, 1e-4f);
}

TEST_F(SoundSourceTest, PauseHoldsThePositionAndStopRewinds) {
    SoundSource& s = MakeSource(halfSecond);
    s.Play();
    rt.RunFrames(12);
    s.Pause();
    // Read after 12 frames, about 0.2 seconds in, so a source that was rewound by Pause could not
    // be mistaken for one that held its place.
    const float at = s.Time();
    rt.RunFrames(60);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.Time(), at);
    s.Play();  // resumes
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.Time(), at);
    s.Stop();
    EXPECT_EQ(s.Time(), 0.0f);

    s.Play();
    s.GetSceneObject().SetActive(false);
    // The sound stops within SetActive, without waiting for a step.
    EXPECT_FALSE(s.IsPlaying()) << "deactivating the object stops its sound";
}

TEST_F(SoundSourceTest, NothingPlaysWithoutAClip) {
    auto& s = rt.CreateObject("empty").AddComponent<SoundSource>();
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SoundSourceTest, GainBlendsLinearRollOffAndMasterVolume) {
    SoundSource& s = MakeSource(halfSecond);
    s.rolloffMode = RollOff::Linear;
    s.minDistance = 2;
    s.maxDistance = 12;
    s.volume = 0.5f;
    struct Case {
        float blend, distance, gain;
    };
    // Linear roll-off falls from 1 at distance 2 to 0 at 12. At 7 it is 1 - 5 / 10 = 0.5, times
    // volume 0.5 gives 0.25. A blend of 0.5 at 12 mixes the flat 1 and the rolled-off 0 into 0.5,
    // which again gives 0.25.
    const Case cases[] = {{1, 1, 0.5f}, {1, 2, 0.5f},  {1, 7, 0.25f},    {1, 12, 0},
                          {1, 40, 0},   {0, 40, 0.5f}, {0.5f, 12, 0.25f}};
    for (const Case& c : cases) {
        s.spatialBlend = c.blend;
        EXPECT_NEAR(s.Gain(Vec3(c.distance, 0, 0), 1), c.gain, 1e-6f) << c.blend << " at " << c.distance;
    }
    s.spatialBlend = 0;
    audio.SetMasterVolume(1.5f);
    // The master volume is clamped to 1, so asking for 1.5 cannot amplify.
    EXPECT_EQ(audio.MasterVolume(), 1.0f);
    // Gain takes the master volume as an argument and does not read the system's: 0.5 * 0.4 = 0.2.
    EXPECT_NEAR(s.Gain(Vec3(0), 0.4f), 0.2f, 1e-6f);
}

// The ears: the first enabled listener registered with the audio system (one made before the
// system existed is adopted), else the main camera, else the origin.
TEST(AudioListenerTest, TheFirstEnabledListenerElseTheMainCamera) {
    Runtime rt;
    // Made before Install on purpose, to show that listeners already in the scene are picked up.
    SceneObject& early = rt.CreateObject("Early ears");
    early.GetTransform().SetPosition({1, 2, 3});
    AudioListener& first = early.AddComponent<AudioListener>();
    AudioSystem::Install(rt);
    EXPECT_EQ(AudioSystem::ListenerPosition(), Vec3(1, 2, 3)) << "adopted at install";

    SceneObject& later = rt.CreateObject("Later ears");
    later.GetTransform().SetPosition({4, 5, 6});
    later.AddComponent<AudioListener>();
    EXPECT_EQ(AudioSystem::ListenerPosition(), Vec3(1, 2, 3)) << "scene order, the first one wins";
    first.SetEnabled(false);
    EXPECT_EQ(AudioSystem::ListenerPosition(), Vec3(4, 5, 6));
    // Deactivating the object rules out its listener just as disabling the component does,
    // although the component itself is still enabled.
    later.SetActive(false);
    EXPECT_EQ(AudioSystem::ListenerPosition(), Vec3(0)) << "no listener and no main camera: the origin";
    first.SetEnabled(true);
    // The re-enabled listener answers at once and has kept its place; being switched off does not
    // move it to the back.
    EXPECT_EQ(AudioSystem::ListenerPosition(), Vec3(1, 2, 3));
}
