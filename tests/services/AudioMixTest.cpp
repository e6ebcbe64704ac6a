// The mix, measured on the shipped clips as the game plays them: the clips are decoded through the
// resource store (the Ogg loops and jingles, the WAV clicks and blob sounds) and scaled by the volumes
// the audio module and the blobs play them at. What must hold for a player: every effect stands
// clearly above the music under it (at least 6 dB, with the music ducked where the module ducks it),
// the music is still there to be heard under the clicks, the two loops are about as loud as each
// other, neither clips, and each loop's end meets its start without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/assets/ResourceStore.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/engine/Engine.h"
#include "services/AudioModule.h"

using namespace kest;
using KestTemplateNamespace::AudioModule;

namespace {

float Sample(const SoundClip& c, size_t i) {
    return static_cast<float>(c.Samples()[i]) / 32768.0f;
}

// Root mean square over the whole clip, or over its first `seconds` (a jingle's body, not its tail).
float Rms(const SoundClip& c, float seconds = 1e9f) {
    // In double, then clamped: a whole clip's "1e9 seconds" of samples does not fit a 32-bit size_t.
    const double wanted = double(seconds) * double(c.SampleRate());
    const size_t n = wanted >= double(c.Samples().size()) ? c.Samples().size() : static_cast<size_t>(wanted);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(Sample(c, i)) * Sample(c, i);
    return n ? static_cast<float>(std::sqrt(sum / double(n))) : 0.0f;
}

float Peak(const SoundClip& c) {
    float p = 0;
    for (size_t i = 0; i < c.Samples().size(); ++i) p = std::max(p, std::fabs(Sample(c, i)));
    return p;
}

float Db(float ratio) {
    return 20 * std::log10(ratio);
}

class AudioMixTest : public ::testing::Test {
protected:
    SoundClip& Load(const std::string& name) {
        SoundClip* clip = rt.Resources().Load<SoundClip>("sounds/" + name);
        EXPECT_NE(clip, nullptr) << name;
        if (!clip) throw std::runtime_error("no clip " + name);
        return *clip;
    }
    Engine rt;
};

}  // namespace

TEST_F(AudioMixTest, EffectsStandClearOfTheMusicOnTheShippedClips) {
    const float menu = Rms(Load("music-menu")) * AudioModule::MUSIC_VOLUME;
    const float play = Rms(Load("music-play")) * AudioModule::MUSIC_VOLUME;
    EXPECT_LT(std::fabs(Db(menu / play)), 3.0f) << "menu and play loops differ in loudness";
    const float music = std::max(menu, play);

    struct Case {
        std::string clip;
        float volume;
        bool ducks;
    };
    using Sound = AudioModule::Sound;
    const Case cases[] = {
        {"win", AudioModule::SoundVolume(Sound::LevelCompleted),
         AudioModule::SoundDucksMusic(Sound::LevelCompleted)},
        {"lose", AudioModule::SoundVolume(Sound::LevelFailed),
         AudioModule::SoundDucksMusic(Sound::LevelFailed)},
        {"unlock", AudioModule::SoundVolume(Sound::Unlock), AudioModule::SoundDucksMusic(Sound::Unlock)},
        {"coin", AudioModule::SoundVolume(Sound::Coin), AudioModule::SoundDucksMusic(Sound::Coin)},
        // The clicks and the player's blob sounds play at full volume on the unducked music.
        {"click1", 1, false},
        {"click2", 1, false},
        {"click3", 1, false},
        {"throw", 1, false},
        {"land", 1, false},
        {"fall", 1, false},
    };
    float quietestClick = 1;
    for (const Case& c : cases) {
        const SoundClip& clip = Load(c.clip);
        const float effect = Rms(clip, 0.5f) * c.volume;
        const float under = music * (c.ducks ? AudioModule::MUSIC_DUCKED_SHARE : 1.0f);
        EXPECT_GE(Db(effect / under), 6.0f) << c.clip << " over the music";
        if (c.clip.rfind("click", 0) == 0) quietestClick = std::min(quietestClick, effect);
    }
    EXPECT_GE(Db(music / quietestClick), -18.0f) << "the music is lost under the clicks";
}

TEST_F(AudioMixTest, LoopsHaveHeadroomAndNoSeam) {
    for (const char* name : {"music-menu", "music-play"}) {
        const SoundClip& loop = Load(name);
        EXPECT_LE(Peak(loop), 0.95f) << name;
        // The step from the last sample back to the first is one of the loop's ordinary steps (below
        // the 99th percentile of them), not a click.
        std::vector<float> steps;
        for (size_t i = 1; i < loop.Samples().size(); ++i)
            steps.push_back(std::fabs(Sample(loop, i) - Sample(loop, i - 1)));
        std::sort(steps.begin(), steps.end());
        const float seam = std::fabs(Sample(loop, 0) - Sample(loop, loop.Samples().size() - 1));
        EXPECT_LE(seam, steps[steps.size() * 99 / 100]) << name;
    }
}
