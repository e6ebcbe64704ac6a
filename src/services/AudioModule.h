// AudioModule: the template's sound service, reached as KestTemplate::Audio. It keeps the player's
// sound on/off choice in the preference "AudioEnabled" and applies it to the master volume, plays
// short sounds on pooled sound sources and gives each source back to the pool once its clip has
// played (a WaitForClipAnimation job, stepped in real time), and plays the three button clicks. Game
// effects with a voice of their own play through PlayOn.
//
// Music and the module's own sounds. The player's music choice is kept in the preference
// "MusicEnabled" (1 on, anything else off, absent on), beside "AudioEnabled", which stays the switch
// of all sound: it sets the master volume, so with sound off the music is silent too, and the music
// switch silences only the music. PlayMusic loops a clip on one of two music voices and crossfades
// from the loop before over MUSIC_FADE_SECONDS of real time. The sounds of the level's end, of coins
// and of an unlock (PlaySound) play on EFFECT_VOICES voices of the module's own, taken in turn; they
// and the music voices are child objects of the module's kept-alive object, so they survive scene
// loads, and nothing is taken from the pool (whose shuffle draws from the run's random source), so a
// run with sound draws exactly what one without it draws. The mix: music at MUSIC_VOLUME, well under
// the effects at 1; a jingle (PlaySound of a level end or an unlock) ducks it to MUSIC_DUCKED_SHARE
// of that while it plays. The module picks the loop by itself: the menu loop whenever a menu shows
// (main, shop, gallery and the level-end menus), the play loop when a level starts (the lifecycle
// hub's level-started, which every game built on the template raises); the level-end menus play their
// jingle once per level. A clip left unset (none) plays nothing.
// Lives on the root's kept-alive module object for the whole run; the pooled source objects belong
// to the scene that was active when they were made, and the pool skips the ones a scene change
// destroyed.
#pragma once

#include <optional>
#include <vector>

#include "base/SimplePool.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/core/Component.h"
#include "ui/IAnimationJob.h"
#include "ui/UIElement.h"

namespace KestTemplateNamespace {

class AudioModule : public kest::Component {
public:
    static constexpr const char* AUDIO_ENABLED_KEY = "AudioEnabled";
    static constexpr const char* VOLUME_FADE_ID = "VolumeFade";
    static constexpr const char* MUSIC_ENABLED_KEY = "MusicEnabled";
    static constexpr float MUSIC_VOLUME = 0.5f;
    static constexpr float MUSIC_DUCKED_SHARE = 0.3f;
    static constexpr float MUSIC_FADE_SECONDS = 0.6f;
    static constexpr float DUCK_FADE_SECONDS = 0.25f;  // into and out of a duck
    static constexpr int EFFECT_VOICES = 4;
    // A burst of coins landing on the counter ticks at most this often (real seconds).
    static constexpr float COIN_SOUND_INTERVAL = 0.07f;

    enum class ButtonState { Neutral = 0, Positive = 1, Negative = 2 };
    enum class Sound { LevelCompleted = 0, LevelFailed = 1, Coin = 2, Unlock = 3 };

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
    kest::Ref<kest::SoundClip> menuMusic, playMusic;
    kest::Ref<kest::SoundClip> levelCompletedSound, levelFailedSound, coinSound, unlockSound;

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

    bool MusicEnabled();
    // Keeps the choice (saved at once); off stops the music voices, on starts the loop asked for.
    void SetMusicEnabled(bool value);
    // Loops `clip` as the music, crossfading from the loop before; none fades the music out. The loop
    // playing already changes nothing (it does not start over).
    void PlayMusic(kest::SoundClip* clip);
    kest::SoundClip* CurrentMusic() const { return wantedMusic.Get(); }
    // The voice looping CurrentMusic (none while music is off or none was asked for), for tests.
    const kest::SoundSource* MusicVoice() const;
    // Plays one of the module's own sounds on its own voices; jingles duck the music. Answers whether
    // it plays (false: no clip, or a coin tick too soon after the last).
    bool PlaySound(Sound sound);
    // The volume each sound plays at and whether it ducks the music: the mix in one place.
    static float SoundVolume(Sound sound);
    static bool SoundDucksMusic(Sound sound);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The lifecycle hub's level-started reaches the module through a listener on its object.
    void OnLevelStarted();

private:
    kest::SoundSource* Play(kest::SoundClip* clip, bool isLooping, float pitch, float spatialBlend,
                            const kest::Vec3* position);
    void OnUIElementShown(UIElementType type);
    void StepMusic(float realDelta);
    kest::SoundSource& MakeVoice(const char* name);

    std::optional<SimplePool<kest::Ref<kest::SoundSource>>> audioSources;
    std::optional<bool> audioEnabled;
    std::optional<bool> musicEnabled;

    struct MusicVoiceState {
        kest::Ref<kest::SoundSource> source;
        float fade = 0;  // 0..1, towards 1 for the voice playing the wanted loop, towards 0 otherwise
    };
    MusicVoiceState music[2];
    int currentMusic = 0;  // the voice that plays (or is to play) wantedMusic
    kest::Ref<kest::SoundClip> wantedMusic;
    float duckLeft = 0;  // real seconds the music stays ducked
    float duck = 1;      // the music's present share (1, or down towards MUSIC_DUCKED_SHARE)
    std::vector<kest::Ref<kest::SoundSource>> effectVoices;
    int nextEffectVoice = 0;
    double lastCoinTime = -1;
    bool levelEndSoundPlayed = false;
    int uiElementShownListener = -1;
};

}  // namespace KestTemplateNamespace
