/*
 * Plays generated tones through the real SDL_mixer backend and checks which mixer channel a source
 * holds, at what volume, and when the channel is given back. Sources are driven through the
 * runtime: Play takes a channel at once, while changed fields, ended clips and destroyed objects
 * take effect on the next Step.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "runtime/audio/mixer/MixerAudioBackend.h"
#include "runtime/core/SceneObject.h"

using namespace kest;

namespace {

// A runtime with the SDL_mixer backend on SDL's dummy audio driver (no sound card needed).
class MixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment. The variable must be set
        // before Create, which picks it up when SDL opens its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        auto made = MixerAudioBackend::Create(&error);
        if (!made) GTEST_SKIP() << "No audio device, not even SDL's dummy one: " << error;
        // The raw pointer is taken before the move empties made; the backend then belongs to the
        // audio system.
        mixer = made.get();
        audio = &AudioSystem::Install(rt, std::move(made));
    }

    // A mono 22050 Hz tone of `seconds`.
    static std::unique_ptr<SoundClip> Tone(float seconds) {
        // The sample count is truncated: 0.05 seconds gives 22050 * 0.05 = 1102.5, so 1102
        // samples.
        std::vector<int16_t> samples(static_cast<size_t>(22050 * seconds));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(8000 * std::sin(0.05 * double(i)));
        return std::make_unique<SoundClip>("tone", 22050, 1, std::move(samples));
    }

    SoundSource& MakeSource(SoundClip& clip) {
        SoundSource& s = rt.CreateObject("Speaker").AddComponent<SoundSource>();
        s.clip = &clip;
        return s;
    }

    Runtime rt;
    MixerAudioBackend* mixer = nullptr;
    AudioSystem* audio = nullptr;
};

TEST_F(MixerAudio, SourcePlaysOnAChannelAtItsGain) {
    auto clip = Tone(1);
    SoundSource& s = MakeSource(*clip);
    s.volume = 0.5f;
    audio->SetMasterVolume(0.5f);
    s.Play();
    const int channel = mixer->ChannelOf(s);
    ASSERT_GE(channel, 0);
    // SDL_mixer's full volume is 128, so source 0.5 times master 0.5 gives 128 * 0.25 = 32.
    EXPECT_EQ(mixer->ChannelVolume(channel), 32);
    s.volume = 1;
    // Writing the volume field alone does not reach the mixer; the step passes it on, giving 128 *
    // 1 * 0.5 = 64.
    rt.Step();
    EXPECT_EQ(mixer->ChannelVolume(channel), 64);
    s.Stop();
    EXPECT_EQ(mixer->ChannelOf(s), -1);
}

TEST_F(MixerAudio, TheMixersEndOfAClipStopsItsSource) {
    auto clip = Tone(0.05f);
    SoundSource& s = MakeSource(*clip);
    s.pitch = 0;  // the source's own clock holds, so only the mixer can end it
    s.Play();
    // The mixer plays in real time, so the loop has to sleep between steps. It gives up after
    // about 200 * 10 ms = 2 seconds, far beyond the 0.05 second clip.
    for (int i = 0; i < 200 && s.IsPlaying(); ++i) {
        SDL_Delay(10);
        rt.Step();
    }
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(mixer->ChannelOf(s), -1);
}

TEST_F(MixerAudio, DestroyedSourceOrClipFreesItsChannel) {
    auto clip = Tone(5);
    SoundSource& a = MakeSource(*clip);
    // Looping a five second clip rules out that the channel becomes free simply because the sound
    // ended.
    a.loop = true;
    a.Play();
    const int channel = mixer->ChannelOf(a);
    ASSERT_GE(channel, 0);
    rt.Destroy(a.GetSceneObject());
    rt.Step();
    SoundSource& b = MakeSource(*clip);
    b.Play();
    rt.Step();
    EXPECT_EQ(mixer->ChannelOf(b), channel) << "the destroyed source's channel was free again";
    // The clip is destroyed while b is still playing it, and the next step must release the
    // channel instead of playing on from freed samples.
    clip.reset();
    rt.Step();
    EXPECT_EQ(mixer->ChannelOf(b), -1);
}

}  // namespace
