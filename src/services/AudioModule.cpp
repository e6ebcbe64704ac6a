#include "services/AudioModule.h"

#include <algorithm>

#include "base/KestBehaviour.h"
#include "root/KestTemplate.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/tween/TweenService.h"
#include "ui/AnimationSystem.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {
kest::AudioSystem& Output() {
    kest::Runtime& rt = kest::Runtime::Current();
    if (kest::AudioSystem* a = kest::AudioSystem::Current()) return *a;
    return kest::AudioSystem::Install(rt);
}

// Hands the lifecycle hub's level-started to the module it sits beside.
class AudioLevelListener : public KestBehaviour {
public:
    void OnLevelStarted() override {
        if (auto* audio = GetComponent<AudioModule>()) audio->OnLevelStarted();
    }
};

// Moves `value` towards `target` by at most `step`.
float Toward(float value, float target, float step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}
}  // namespace

// True means still waiting, false means finished. The step is added before the test, so a 0.5 s
// delay stepped by 0.2 s ends on the third call, at 0.6.
bool AudioModule::WaitForClipAnimation::Execute(float deltaTime) {
    t += deltaTime;
    if (t < delay) return true;
    if (audioSource && KestTemplate::Audio) KestTemplate::Audio->Pool(audioSource.Get());
    return false;
}

// Null is refused first: a job whose reference is empty would otherwise match a null query.
bool AudioModule::WaitForClipAnimation::CheckAnimatedObject(const kest::Object* animatedObject) const {
    return animatedObject && audioSource.Get() == animatedObject;
}

void AudioModule::Awake() {
    audioSources.emplace(
        1,
        []() -> kest::Ref<kest::SoundSource> {
            kest::SceneObject& o = kest::Runtime::Current().CreateObject("ReusableAudioSource");
            auto& source = o.AddComponent<kest::SoundSource>();
            source.playOnAwake = false;
            source.rolloffMode = kest::RollOff::Linear;
            return kest::Ref<kest::SoundSource>(&source);
        },
        nullptr, [](kest::Ref<kest::SoundSource>& s) { s->volume = 1; });
    Output().SetMasterVolume(AudioEnabled() ? 1.0f : 0.0f);
    for (MusicVoiceState& voice : music) {
        kest::SoundSource& source = MakeVoice("MusicVoice");
        source.loop = true;
        voice.source = kest::Ref<kest::SoundSource>(&source);
    }
    for (int i = 0; i < EFFECT_VOICES; ++i) effectVoices.emplace_back(&MakeVoice("EffectVoice"));
    GetSceneObject().AddComponent<AudioLevelListener>();
}

kest::SoundSource& AudioModule::MakeVoice(const char* name) {
    kest::SceneObject& o = kest::Runtime::Current().CreateObject(name, &GetTransform());
    auto& source = o.AddComponent<kest::SoundSource>();
    source.playOnAwake = false;
    source.spatialBlend = 0;
    return source;
}

void AudioModule::Start() {
    // Every module exists by now; the UI module outlives every scene, as this one does.
    if (UIModule* ui = KestTemplate::UI.Get())
        uiElementShownListener =
            ui->OnUIElementShown.AddListener([this](UIElementType type) { OnUIElementShown(type); });
}

void AudioModule::OnDestroy() {
    if (uiElementShownListener >= 0)
        if (UIModule* ui = KestTemplate::UI.Get())
            ui->OnUIElementShown.RemoveListener(uiElementShownListener);
    uiElementShownListener = -1;
}

void AudioModule::OnUIElementShown(UIElementType type) {
    switch (type) {
        case UIElementType::LevelCompletedMenu:
        case UIElementType::BonusLevelRewardMenu:
        case UIElementType::LevelFailedMenu:
            // A won bonus level shows the reward menu, then the completed menu: one jingle for both.
            if (!levelEndSoundPlayed)
                PlaySound(type == UIElementType::LevelFailedMenu ? Sound::LevelFailed
                                                                 : Sound::LevelCompleted);
            levelEndSoundPlayed = true;
            [[fallthrough]];
        case UIElementType::MainMenu:
        case UIElementType::ShopMenu:
        case UIElementType::GalleryMenu:
            PlayMusic(menuMusic.Get());
            break;
        default:
            break;
    }
}

void AudioModule::OnLevelStarted() {
    levelEndSoundPlayed = false;
    PlayMusic(playMusic.Get());
}

bool AudioModule::MusicEnabled() {
    if (!musicEnabled) musicEnabled = kest::Engine::Current().Preferences().GetInt(MUSIC_ENABLED_KEY, 1) == 1;
    return *musicEnabled;
}

void AudioModule::SetMusicEnabled(bool value) {
    const bool was = MusicEnabled();
    musicEnabled = value;
    kest::PreferenceStore& prefs = kest::Engine::Current().Preferences();
    prefs.SetInt(MUSIC_ENABLED_KEY, value ? 1 : 0);
    prefs.Save();
    if (!value) {
        for (MusicVoiceState& voice : music) {
            if (kest::SoundSource* s = voice.source.Get()) s->Stop();
            voice.fade = 0;
        }
        return;
    }
    // Back on: the wanted loop starts over, faded in (already on: it goes on as it was).
    if (kest::SoundSource* s = music[currentMusic].source.Get(); s && wantedMusic && !was) {
        s->clip = wantedMusic;
        s->volume = 0;
        s->Play();
    }
}

void AudioModule::PlayMusic(kest::SoundClip* clip) {
    if (clip == wantedMusic.Get()) return;
    wantedMusic = kest::Ref<kest::SoundClip>(clip);
    // The voice that played the old loop fades out; the other one takes the new loop.
    currentMusic = 1 - currentMusic;
    MusicVoiceState& next = music[currentMusic];
    next.fade = 0;
    kest::SoundSource* source = next.source.Get();
    if (!source) return;
    source->Stop();
    source->clip = wantedMusic;
    source->volume = 0;
    if (clip && MusicEnabled()) source->Play();
}

const kest::SoundSource* AudioModule::MusicVoice() const {
    const kest::SoundSource* s = music[currentMusic].source.Get();
    return s && wantedMusic && s->IsPlaying() ? s : nullptr;
}

void AudioModule::Update() {
    StepMusic(kest::Runtime::Current().time.unscaledDeltaTime);
}

// Real time: a paused game (time scale 0) still fades its music.
void AudioModule::StepMusic(float realDelta) {
    duckLeft = std::max(duckLeft - realDelta, 0.0f);
    const float duckTarget = duckLeft > 0 ? MUSIC_DUCKED_SHARE : 1.0f;
    duck = Toward(duck, duckTarget, realDelta * (1 - MUSIC_DUCKED_SHARE) / DUCK_FADE_SECONDS);
    for (int i = 0; i < 2; ++i) {
        MusicVoiceState& voice = music[i];
        kest::SoundSource* source = voice.source.Get();
        if (!source) continue;
        const bool wanted = i == currentMusic && wantedMusic && MusicEnabled();
        voice.fade = Toward(voice.fade, wanted ? 1.0f : 0.0f, realDelta / MUSIC_FADE_SECONDS);
        if (!wanted && voice.fade <= 0) {
            if (source->IsPlaying()) source->Stop();
            continue;
        }
        source->volume = MUSIC_VOLUME * duck * voice.fade;
    }
}

float AudioModule::SoundVolume(Sound sound) {
    // The coin tick repeats in bursts; it sits a little under the one-off jingles.
    return sound == Sound::Coin ? 0.7f : 1.0f;
}

bool AudioModule::SoundDucksMusic(Sound sound) {
    return sound != Sound::Coin;
}

bool AudioModule::PlaySound(Sound sound) {
    kest::SoundClip* clip = nullptr;
    switch (sound) {
        case Sound::LevelCompleted:
            clip = levelCompletedSound.Get();
            break;
        case Sound::LevelFailed:
            clip = levelFailedSound.Get();
            break;
        case Sound::Coin:
            clip = coinSound.Get();
            break;
        case Sound::Unlock:
            clip = unlockSound.Get();
            break;
    }
    if (!clip || effectVoices.empty()) return false;
    if (sound == Sound::Coin) {
        const double now = kest::Runtime::Current().time.unscaledTime;
        if (lastCoinTime >= 0 && now - lastCoinTime < COIN_SOUND_INTERVAL) return false;
        lastCoinTime = now;
    }
    kest::SoundSource* voice = effectVoices[static_cast<size_t>(nextEffectVoice)].Get();
    nextEffectVoice = (nextEffectVoice + 1) % static_cast<int>(effectVoices.size());
    if (!voice || !PlayOn(*voice, clip, SoundVolume(sound), 1)) return false;
    if (SoundDucksMusic(sound)) duckLeft = std::max(duckLeft, clip->Length());
    return true;
}

bool AudioModule::AudioEnabled() {
    // With no saved preference the sound is on; a stored number other than 1 reads as off.
    if (!audioEnabled) audioEnabled = kest::Engine::Current().Preferences().GetInt(AUDIO_ENABLED_KEY, 1) == 1;
    return *audioEnabled;
}

void AudioModule::SetAudioEnabled(bool value) {
    audioEnabled = value;
    Output().SetMasterVolume(value ? 1.0f : 0.0f);
    kest::PreferenceStore& prefs = kest::Engine::Current().Preferences();
    prefs.SetInt(AUDIO_ENABLED_KEY, value ? 1 : 0);
    prefs.Save();
}

void AudioModule::SetVolume(float value, float fadeDuration) {
    if (!AudioEnabled()) value = 0;
    kest::AudioSystem& out = Output();
    if (value == out.MasterVolume()) return;
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    // The running fade is stopped first, or its later steps would overwrite the value set here.
    tweens.KillById(VOLUME_FADE_ID, false);
    if (fadeDuration <= 0) {
        out.SetMasterVolume(value);
        return;
    }
    // Both lambdas look the audio system up at each step instead of capturing `out`, so a fade
    // that outlives the system meets a null and not a dangling reference.
    tweens
        .To<float>([] { return kest::AudioSystem::Current() ? kest::AudioSystem::Current()->MasterVolume() : 0.0f; },
                   [](float v) {
                       if (auto* a = kest::AudioSystem::Current()) a->SetMasterVolume(v);
                   },
                   value, fadeDuration)
        .SetId(VOLUME_FADE_ID)
        .SetEase(kest::Ease::InQuad)
        .SetUpdate(kest::UpdateClock::Real);
}

kest::SoundSource* AudioModule::FetchAudioSource() {
    if (!audioSources) return nullptr;
    return audioSources->Pop().Get();
}

void AudioModule::Pool(kest::SoundSource* audioSource) {
    if (!audioSource || !audioSources) return;
    audioSources->Push(kest::Ref<kest::SoundSource>(audioSource));
}

kest::SoundSource* AudioModule::Play(kest::SoundClip* clip, bool isLooping, float pitch, float spatialBlend,
                                     const kest::Vec3* position) {
    if (!clip) return nullptr;
    kest::SoundSource* source = FetchAudioSource();
    if (!source) return nullptr;
    source->clip = kest::Ref<kest::SoundClip>(clip);
    source->loop = isLooping;
    source->spatialBlend = spatialBlend;
    source->pitch = pitch;
    if (position) source->GetTransform().SetPosition(*position);
    source->Play();
    if (!isLooping) {
        auto& job = AnimationSystem<WaitForClipAnimation>::NewAnimation();
        // Clear empties only the source, so delay and t are both written here: a leftover t would
        // return the source before its delay had passed.
        job.audioSource = kest::Ref<kest::SoundSource>(source);
        job.delay = clip->Length();
        job.t = 0;
    }
    return source;
}

bool AudioModule::PlayOn(kest::SoundSource& source, kest::SoundClip* clip, float volume, float pitch) {
    if (!clip) return false;
    source.Stop();
    source.clip = kest::Ref<kest::SoundClip>(clip);
    source.loop = false;
    source.volume = volume;
    source.pitch = pitch;
    source.Play();
    return source.IsPlaying();
}

kest::SoundSource* AudioModule::Play2DClip(kest::SoundClip* clip, bool isLooping, float pitch) {
    return Play(clip, isLooping, pitch, 0, nullptr);
}

kest::SoundSource* AudioModule::Play3DClip(kest::SoundClip* clip, kest::Vec3 position, bool isLooping, float pitch) {
    return Play(clip, isLooping, pitch, 1, &position);
}

void AudioModule::PlayButtonClickAudio(ButtonState buttonState) {
    if (!AudioEnabled() || !ButtonClickSoundEnabled) return;
    // A state without an assigned clip stays silent; there is no fallback to the neutral click.
    kest::SoundClip* clip = nullptr;
    switch (buttonState) {
        case ButtonState::Negative: clip = negativeButtonClick.Get(); break;
        case ButtonState::Positive: clip = positiveButtonClick.Get(); break;
        case ButtonState::Neutral: clip = neutralButtonClick.Get(); break;
    }
    if (clip) Play2DClip(clip, false, 1);
}

}  // namespace KestTemplateNamespace
