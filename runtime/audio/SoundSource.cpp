#include "runtime/audio/SoundSource.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioSystem.h"

namespace kest {

void SoundSource::Play() {
    if (!clip) return;  // nothing to play; a missing clip was reported where it was loaded
    if (paused) {
        UnPause();
        return;
    }
    time = 0;  // Play on a playing source starts it over
    playing = true;
    if (auto* audio = AudioSystem::Current()) audio->Started(*this);
}

void SoundSource::Stop() {
    // Noted before the flags are cleared, so stopping an idle source, as OnDisable may do, sends
    // no notification.
    const bool wasActive = playing || paused;
    playing = false;
    paused = false;
    time = 0;
    if (wasActive)
        if (auto* audio = AudioSystem::Current()) audio->Stopped(*this);
}

void SoundSource::Pause() {
    if (!playing || paused) return;
    paused = true;
    if (auto* audio = AudioSystem::Current()) audio->Paused(*this);
}

void SoundSource::UnPause() {
    if (!paused) return;
    paused = false;
    if (auto* audio = AudioSystem::Current()) audio->Resumed(*this);
}

void SoundSource::Advance(float seconds) {
    if (!playing || paused) return;
    const SoundClip* c = clip.Get();
    const float length = c ? c->Length() : 0.0f;
    time += std::max(seconds, 0.0f);
    // Without a clip the length is 0, so a playing source whose clip has gone stops at its next
    // Advance, even when it loops.
    if (time < length) return;
    if (loop && length > 0) {
        // Keeps the overshoot: a 2 second clip at 4.5 goes on from 0.5.
        time = std::fmod(time, length);
        return;
    }
    Stop();
}

// With minDistance 1 and maxDistance 5, linear roll-off at distance 3 gives 1 - 2/4 = 0.5.
// Logarithmic with minDistance 2 gives 2/8 = 0.25 at distance 8. When the linear range is empty,
// the test against hi returns 0 before the division by hi - lo.
float SoundSource::Attenuation(float distance) const {
    const float lo = std::max(minDistance, 1e-4f);
    if (distance <= lo) return 1;
    if (rolloffMode == RollOff::Linear) {
        const float hi = std::max(maxDistance, lo);
        if (distance >= hi) return 0;
        return 1 - (distance - lo) / (hi - lo);
    }
    // Logarithmic: inverse distance, silent beyond the maximum distance.
    if (distance >= maxDistance) return 0;
    return lo / distance;
}

float SoundSource::Gain(Vec3 listener, float masterVolume) const {
    if (mute) return 0;
    const float blend = Clamp01(spatialBlend);
    const float distance = glm::distance(GetTransform().Position(), listener);
    // Blends between full level and the attenuated one: attenuation 0.2 at blend 0.5 gives 1 - 0.8
    // * 0.5 = 0.6.
    const float spatial = 1 + (Attenuation(distance) - 1) * blend;
    return std::clamp(volume, 0.0f, 1.0f) * Clamp01(masterVolume) * spatial;
}

void SoundSource::OnEnable() {
    if (playOnAwake) Play();
}

void SoundSource::OnDisable() {
    Stop();
}

void AudioListener::OnEnable() {
    if (AudioSystem* a = AudioSystem::Current()) a->Register(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* a = AudioSystem::Current()) a->Unregister(*this);
}

}  // namespace kest
