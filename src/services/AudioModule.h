// AudioModule: the template's sound service, reached as KestTemplate::Audio. It keeps the player's
// sound on/off choice in the preference "AudioEnabled" and applies it to the master volume, plays
// short sounds on pooled sound sources and gives each source back to the pool once its clip has
// played (a WaitForClipAnimation job, stepped in real time), and plays the three button clicks. Game
// effects with a voice of their own play through PlayOn.
// Lives on the root's kept-alive module object for the whole run; the pooled source objects belong
// to the scene that was active when they were made, and the pool skips the ones a scene change
// destroyed.
#pragma once

#include <optional>

#include "kit/SimplePool.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/core/Component.h"
#include "ui/IAnimationJob.h"

namespace KestTemplateNamespace {

class AudioModule : public kest::Component {
public:
    static constexpr const char* AUDIO_ENABLED_KEY = "AudioEnabled";
    static constexpr const char* VOLUME_FADE_ID = "VolumeFade";

    enum class ButtonState { Neutral = 0, Positive = 1, Negative = 2 };

    // Hands a finished one-shot source back to the module's pool after the clip's length.
    class WaitForClipAnimation : public IAnimationJob {
    public:
        kest::Ref<kest::SoundSource> audioSource;
        float delay = 0;
        float t = 0;
        bool Execute(float deltaTime) override;
        bool CheckAnimatedObject(const kest::Object* animatedObject) const override;
        bool IsValid() const override { return static_cast<bool>(audioSource); }
        void Clear() override { audioSource.Reset(); }
    };

    bool ButtonClickSoundEnabled = true;
    kest::Ref<kest::SoundClip> neutralButtonClick;
    kest::Ref<kest::SoundClip> positiveButtonClick;
    kest::Ref<kest::SoundClip> negativeButtonClick;

    bool AudioEnabled();
    void SetAudioEnabled(bool value);
    // Fades (real time, in-quad) or sets the master volume; forced to 0 while sound is off.
    void SetVolume(float value, float fadeDuration = 0);
    kest::SoundSource* Play2DClip(kest::SoundClip* clip, bool isLooping = false, float pitch = 1);
    kest::SoundSource* Play3DClip(kest::SoundClip* clip, kest::Vec3 position, bool isLooping = false, float pitch = 1);
    void PlayButtonClickAudio(ButtonState buttonState);
    // Plays `clip` once on a source the caller owns (an object's own voice, such as a blob's): nothing
    // is taken from or given back to the pool, so the pool's shuffle draws nothing from the run's
    // random source, and a game that plays effect sounds makes the same draws as one that does not.
    // The sound switch applies through the master volume, as for every source. Answers whether it plays.
    bool PlayOn(kest::SoundSource& source, kest::SoundClip* clip, float volume = 1, float pitch = 1);
    // A source from the pool, now owned by the caller until it gives it back with Pool.
    kest::SoundSource* FetchAudioSource();
    void Pool(kest::SoundSource* audioSource);

    size_t PooledCount() const { return audioSources ? audioSources->Count() : 0; }

    void Awake() override;

private:
    kest::SoundSource* Play(kest::SoundClip* clip, bool isLooping, float pitch, float spatialBlend,
                            const kest::Vec3* position);
    std::optional<SimplePool<kest::Ref<kest::SoundSource>>> audioSources;
    std::optional<bool> audioEnabled;
};

}  // namespace KestTemplateNamespace
