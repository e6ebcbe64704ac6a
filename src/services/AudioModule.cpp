/*
 * Plays sounds through sources borrowed from a pool and steers one master volume, which the sound
 * switch, direct settings and fades all write. Awake has to run before the first playback, since
 * it creates the pool; until then FetchAudioSource yields null and Pool ignores what it is given.
 * A one-shot goes from Play to a timed job that hands the source back, while a looping source
 * stays out until its holder calls Pool.
 */
#include "services/AudioModule.h"

#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/tween/TweenService.h"
#include "ui/AnimationSystem.h"

namespace KestTemplateNamespace {
namespace {
kest::AudioSystem& Output() {
    kest::Runtime& rt = kest::Runtime::Current();
    if (kest::AudioSystem* a = kest::AudioSystem::Current()) return *a;
    return kest::AudioSystem::Install(rt);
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
    // The last callback restores full volume because Play sets clip, loop, blend and pitch but not
    // volume; a borrower's quieter setting would otherwise carry over to another sound.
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
