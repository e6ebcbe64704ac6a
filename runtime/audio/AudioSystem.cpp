#include "runtime/audio/AudioSystem.h"

#include <algorithm>

#include "runtime/audio/null/NullAudioBackend.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"

namespace kest {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> b) : backend(std::move(b)) {
    // The other methods use backend without a check, so it must never stay null.
    if (!backend) backend = std::make_unique<NullAudioBackend>();
}

AudioSystem& AudioSystem::Install(Runtime& runtime, std::unique_ptr<AudioBackend> backend) {
    if (auto* existing = runtime.GetSystem<AudioSystem>()) return *existing;
    AudioSystem& added = runtime.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    // Listeners enabled before the system existed never found it.
    for (AudioListener* l : runtime.FindComponents<AudioListener>())
        if (l->IsActiveAndEnabled()) added.Register(*l);
    return added;
}

AudioSystem* AudioSystem::Current() {
    return Runtime::HasCurrent() ? Runtime::Current().GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::SetMasterVolume(float value) {
    masterVolume = Clamp01(value);
}

Vec3 AudioSystem::ListenerPosition() {
    if (!Runtime::HasCurrent()) return Vec3(0);
    Runtime& rt = Runtime::Current();
    if (AudioSystem* system = rt.GetSystem<AudioSystem>()) {
        for (AudioListener* l : system->listeners.Ordered(rt))
            if (l->IsActiveAndEnabled()) return l->GetTransform().Position();
    } else {
        for (AudioListener* l : rt.FindComponents<AudioListener>())
            if (l->IsActiveAndEnabled()) return l->GetTransform().Position();
    }
    if (Camera* main = Camera::Main()) return main->GetTransform().Position();
    return Vec3(0);
}

// Play on a playing source arrives here again: the list keeps one entry, but the backend is told
// each time so that it can restart the sound.
void AudioSystem::Started(SoundSource& s) {
    if (std::none_of(sources.begin(), sources.end(),
                     [&](const Ref<SoundSource>& r) { return r.Get() == &s; }))
        sources.emplace_back(&s);
    backend->Started(s);
}

void AudioSystem::Stopped(SoundSource& s) {
    std::erase_if(sources, [&](const Ref<SoundSource>& r) { return r.Get() == &s; });
    backend->Stopped(s);
}

size_t AudioSystem::PlayingCount() const {
    return static_cast<size_t>(std::count_if(sources.begin(), sources.end(),
                                             [](const Ref<SoundSource>& r) { return r && r->IsPlaying(); }));
}

void AudioSystem::AfterLateUpdate(float, float realDelta) {
    // Destroyed sources drop out (their Refs read none).
    std::erase_if(sources, [](const Ref<SoundSource>& r) { return !r; });
    // The playing sources go into a buffer kept between frames, so a frame with music or sounds
    // playing allocates nothing once the buffer has grown to the busiest frame's count.
    playing.clear();
    for (const auto& r : sources)
        if (r->IsPlaying()) playing.push_back(r.Get());
    if (playing.empty()) return;
    backend->Update(playing, ListenerPosition(), masterVolume, realDelta);
    // Sources that reached their end were stopped during the update and have left the list.
}

}  // namespace kest
