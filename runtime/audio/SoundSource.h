// SoundSource: plays a clip from its object's position, and AudioListener: where the ears are (on the
// main camera). The audio system (AudioSystem.h) advances playing sources once per frame and hands
// them to its backend; without an audio system installed, Play and Stop change only the source's own
// state.
//
// Play starts from the beginning (or resumes from where Pause left it); a non-looping source stops by
// itself at the clip's end, and its time goes back to 0; a looping one wraps. Time advances in real
// time, times the pitch (a pitch at or below 0 holds the position). Disabling the source or
// deactivating its object stops it. The gain a backend applies is Gain(): volume, master volume and,
// for the spatial part (spatialBlend 0 = plain 2D, 1 = fully positional), the distance roll-off
// between the source and the listener.
#pragma once

#include "runtime/audio/SoundClip.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {

enum class RollOff { Logarithmic, Linear };

class SoundSource : public Component {
public:
    Ref<SoundClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float spatialBlend = 0;
    RollOff rolloffMode = RollOff::Logarithmic;
    float minDistance = 1;
    float maxDistance = 500;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return playing && !paused; }
    // Seconds into the clip.
    float Time() const { return time; }

    // Distance attenuation 0..1 of the chosen roll-off at `distance`.
    float Attenuation(float distance) const;
    // The gain to play at, for a listener at `listener` and the given master volume.
    float Gain(Vec3 listener, float masterVolume) const;

    // For backends: moves the play position on by `seconds` of clip time, stopping or wrapping at the
    // clip's end as `loop` says.
    void Advance(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing = false;
    bool paused = false;
    float time = 0;
};

// Registers with the audio system while enabled, so finding the ears needs no walk of the scene.
class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kest
