#include <gtest/gtest.h>

#include "root/KestTemplate.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "services/AudioModule.h"
#include "ui/AnimationModule.h"

using namespace kest;
using KestTemplateNamespace::AudioModule;

namespace {
class AudioModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioSystem::Install(rt);
        KestTemplate::Animation = Ref<KestTemplateNamespace::AnimationModule>(
            &rt.CreateObject("Animation").AddComponent<KestTemplateNamespace::AnimationModule>());
    }
    AudioModule& MakeModule() {
        auto& m = rt.CreateObject("Audio").AddComponent<AudioModule>();
        KestTemplate::Audio = Ref<AudioModule>(&m);
        return m;
    }
    // These references are global and outlive the fixture. They are dropped here, while rt still
    // exists, so that the next test does not start with modules of a destroyed engine.
    void TearDown() override {
        KestTemplate::Audio.Reset();
        KestTemplate::Animation.Reset();
    }
    float Master() { return AudioSystem::Current()->MasterVolume(); }
    // Mono silence at 1000 samples a second, so 1.5 s becomes 1500 samples. The caller must keep
    // the returned pointer alive while a source plays the clip.
    static std::unique_ptr<SoundClip> Clip(float seconds) {
        return std::make_unique<SoundClip>("tone", 1000, 1, std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
    }
    Engine rt;
};
}  // namespace

TEST_F(AudioModuleTest, SoundChoiceIsRememberedAndForcesSilence) {
    AudioModule& audio = MakeModule();
    EXPECT_TRUE(audio.AudioEnabled());  // first start: no preference yet
    EXPECT_EQ(Master(), 1.0f);
    audio.SetAudioEnabled(false);
    EXPECT_EQ(Master(), 0.0f);
    audio.SetVolume(0.8f);
    EXPECT_EQ(Master(), 0.0f);
    // A second store on the same directory shows that the choice was written out, not just held in
    // memory. The fallback of -1 makes a missing key differ from a stored 0.
    PreferenceStore reread(rt.DataDir());
    EXPECT_EQ(reread.GetInt(AudioModule::AUDIO_ENABLED_KEY, -1), 0);
}

TEST_F(AudioModuleTest, ASetVolumeAtOnceStopsARunningFade) {
    AudioModule& audio = MakeModule();
    audio.SetVolume(0.5f, 2);
    rt.time.timeScale = 0;  // fades run in real time
    // Half a second of a two-second fade, so the volume must lie strictly between its start at 1
    // and its target of 0.5.
    rt.RunFrames(30);
    EXPECT_LT(Master(), 1.0f);
    EXPECT_GT(Master(), 0.5f);
    audio.SetVolume(1, 0);
    EXPECT_EQ(Master(), 1.0f);
    // About 3.3 s, longer than the whole fade, so a fade still running would have pulled the
    // volume down to 0.5 by now.
    rt.RunFrames(200);
    EXPECT_EQ(Master(), 1.0f);
}

TEST_F(AudioModuleTest, OneShotSourceReturnsAfterItsClipInRealTime) {
    AudioModule& audio = MakeModule();
    auto clip = Clip(1.5f);
    rt.time.timeScale = 0;
    const size_t pooled = audio.PooledCount();
    SoundSource* s = audio.Play2DClip(clip.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(audio.PooledCount(), pooled - 1);
    rt.RunFrames(80);  // 1.33 s
    EXPECT_EQ(audio.PooledCount(), pooled - 1);
    rt.RunFrames(15);  // 1.58 s
    EXPECT_EQ(audio.PooledCount(), pooled);
    EXPECT_EQ(audio.Play2DClip(nullptr), nullptr);
}

TEST_F(AudioModuleTest, ClicksRespectBothSwitches) {
    AudioModule& audio = MakeModule();
    auto clip = Clip(0.05f);
    audio.positiveButtonClick = Ref<SoundClip>(clip.get());
    const size_t pooled = audio.PooledCount();
    audio.ButtonClickSoundEnabled = false;
    audio.PlayButtonClickAudio(AudioModule::ButtonState::Positive);
    EXPECT_EQ(audio.PooledCount(), pooled);
    audio.ButtonClickSoundEnabled = true;
    audio.PlayButtonClickAudio(AudioModule::ButtonState::Neutral);  // no neutral clip set
    EXPECT_EQ(audio.PooledCount(), pooled);
    audio.PlayButtonClickAudio(AudioModule::ButtonState::Positive);
    EXPECT_EQ(audio.PooledCount(), pooled - 1);
}

// A voice of the caller's own: the clip plays there, once, with the given volume and pitch; the pool
// (whose shuffle draws from the run's random source) is not touched, and the sound switch still
// silences it through the master volume.
TEST_F(AudioModuleTest, PlayOnUsesTheCallersSourceAndLeavesThePoolAndRandomAlone) {
    AudioModule& audio = MakeModule();
    auto clip = Clip(0.2f);
    SoundSource& voice = rt.CreateObject("Blob").AddComponent<SoundSource>();
    // Looping is switched on first so that the check below proves PlayOn turns it off.
    voice.loop = true;
    const size_t pooled = audio.PooledCount();
    // A copy of the generator, not a reference: both give the same next value only if PlayOn drew
    // nothing in between.
    Random before = rt.random;
    ASSERT_TRUE(audio.PlayOn(voice, clip.get(), 0.5f, 0.9f));
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_EQ(voice.clip.Get(), clip.get());
    EXPECT_FALSE(voice.loop);
    EXPECT_EQ(voice.volume, 0.5f);
    EXPECT_EQ(voice.pitch, 0.9f);
    EXPECT_EQ(audio.PooledCount(), pooled);
    rt.RunFrames(30);  // past the clip's end: nothing comes back to the pool either
    EXPECT_EQ(audio.PooledCount(), pooled);
    EXPECT_EQ(rt.random.Value(), before.Value()) << "no draw from the run's random source";
    EXPECT_FALSE(audio.PlayOn(voice, nullptr));

    audio.SetAudioEnabled(false);
    ASSERT_TRUE(audio.PlayOn(voice, clip.get()));
    EXPECT_EQ(voice.Gain(Vec3(0), Master()), 0.0f);
}

// The music switch is its own preference: off silences the music only, and is read back on the next
// start; while it is off a new loop is remembered, and switching on plays that one.
TEST_F(AudioModuleTest, MusicChoiceIsKeptApartFromTheSoundSwitch) {
    AudioModule& audio = MakeModule();
    auto menu = Clip(4), play = Clip(4);
    EXPECT_TRUE(audio.MusicEnabled());  // no preference yet
    audio.PlayMusic(menu.get());
    ASSERT_NE(audio.MusicVoice(), nullptr);
    EXPECT_EQ(audio.MusicVoice()->clip.Get(), menu.get());
    EXPECT_TRUE(audio.MusicVoice()->loop);

    audio.SetMusicEnabled(false);
    EXPECT_EQ(audio.MusicVoice(), nullptr);
    EXPECT_EQ(AudioSystem::Current()->PlayingCount(), 0u);
    EXPECT_EQ(Master(), 1.0f) << "sound stays on";
    audio.PlayMusic(play.get());
    rt.RunFrames(5);
    EXPECT_EQ(AudioSystem::Current()->PlayingCount(), 0u);
    PreferenceStore reread(rt.DataDir());
    EXPECT_EQ(reread.GetInt(AudioModule::MUSIC_ENABLED_KEY, -1), 0);
    EXPECT_EQ(reread.GetInt(AudioModule::AUDIO_ENABLED_KEY, -1), -1);

    audio.SetMusicEnabled(true);
    ASSERT_NE(audio.MusicVoice(), nullptr);
    EXPECT_EQ(audio.MusicVoice()->clip.Get(), play.get());
    rt.RunFrames(30);
    const float at = audio.MusicVoice()->Time();
    audio.SetMusicEnabled(true);  // on again: the loop goes on
    EXPECT_EQ(audio.MusicVoice()->Time(), at);
}

// Real time throughout (the game may be paused): a new loop fades in while the old one fades out and
// stops; asking for the loop that plays lets it go on rather than start over.
TEST_F(AudioModuleTest, ANewLoopCrossfadesAndTheSameLoopGoesOn) {
    AudioModule& audio = MakeModule();
    rt.time.timeScale = 0;
    auto menu = Clip(4), play = Clip(4);
    audio.PlayMusic(menu.get());
    rt.RunFrames(60);
    const SoundSource* first = audio.MusicVoice();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->volume, AudioModule::MUSIC_VOLUME);
    const float at = first->Time();
    EXPECT_GT(at, 0.9f);
    audio.PlayMusic(menu.get());
    rt.RunFrames(1);
    EXPECT_GT(first->Time(), at);

    audio.PlayMusic(play.get());
    const SoundSource* second = audio.MusicVoice();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    rt.RunFrames(static_cast<int>(AudioModule::MUSIC_FADE_SECONDS * 30));  // half the fade
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_GT(second->volume, 0.3f * AudioModule::MUSIC_VOLUME);
    EXPECT_LT(second->volume, 0.7f * AudioModule::MUSIC_VOLUME);
    EXPECT_LT(first->volume, 0.7f * AudioModule::MUSIC_VOLUME);
    rt.RunFrames(static_cast<int>(AudioModule::MUSIC_FADE_SECONDS * 30) + 2);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FLOAT_EQ(second->volume, AudioModule::MUSIC_VOLUME);
    audio.PlayMusic(nullptr);
    rt.RunFrames(static_cast<int>(AudioModule::MUSIC_FADE_SECONDS * 60) + 2);
    EXPECT_EQ(AudioSystem::Current()->PlayingCount(), 0u);
}

// The module's own sounds: a jingle ducks the music for its length and lets it back up after; coin
// ticks of one burst are spaced out and do not duck; none of it touches the pool or the run's random.
TEST_F(AudioModuleTest, JinglesDuckTheMusicAndCoinTicksAreSpacedOut) {
    AudioModule& audio = MakeModule();
    rt.time.timeScale = 0;
    auto loop = Clip(4), fanfare = Clip(1), tick = Clip(0.1f);
    audio.levelCompletedSound = Ref<SoundClip>(fanfare.get());
    audio.coinSound = Ref<SoundClip>(tick.get());
    audio.PlayMusic(loop.get());
    rt.RunFrames(60);
    const SoundSource* music = audio.MusicVoice();
    ASSERT_NE(music, nullptr);
    const size_t pooled = audio.PooledCount();
    const Random before = rt.random;

    ASSERT_TRUE(audio.PlaySound(AudioModule::Sound::LevelCompleted));
    rt.RunFrames(30);
    EXPECT_FLOAT_EQ(music->volume, AudioModule::MUSIC_VOLUME * AudioModule::MUSIC_DUCKED_SHARE);
    rt.RunFrames(30 + static_cast<int>(AudioModule::DUCK_FADE_SECONDS * 60) + 2);
    EXPECT_FLOAT_EQ(music->volume, AudioModule::MUSIC_VOLUME);

    EXPECT_TRUE(audio.PlaySound(AudioModule::Sound::Coin));
    EXPECT_FALSE(audio.PlaySound(AudioModule::Sound::Coin)) << "the same frame: one tick";
    rt.RunFrames(static_cast<int>(AudioModule::COIN_SOUND_INTERVAL * 60) + 1);
    EXPECT_TRUE(audio.PlaySound(AudioModule::Sound::Coin));
    rt.RunFrames(2);
    EXPECT_FLOAT_EQ(music->volume, AudioModule::MUSIC_VOLUME);
    EXPECT_FALSE(audio.PlaySound(AudioModule::Sound::Unlock)) << "no clip set";

    EXPECT_EQ(audio.PooledCount(), pooled);
    EXPECT_EQ(rt.random.Value(), Random(before).Value()) << "no draw from the run's random source";
}
