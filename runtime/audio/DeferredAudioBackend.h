// DeferredAudioBackend: a backend whose device is opened later than the audio system is made. A page
// may not play sound before the player's first tap or key, and opening the browser's audio device is
// one of the costliest steps of the game's start-up, so the window host in the browser opens it at the
// first tap instead of at boot. Until Open() it behaves as the null backend (playing sources advance
// by real time times their pitch, so they end when they would have been heard); Open() makes the real
// backend once, hands it every later notification and update, and starts on it the looping sources
// already playing (the music), paused ones paused. A non-looping sound that started before the device
// was there plays on silent to its end: starting it late would put it out of step with the game.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/SoundSource.h"

namespace kest {

class DeferredAudioBackend : public AudioBackend {
public:
    // Makes the real backend; nullptr with `error` set when there is no usable device.
    using Opener = std::function<std::unique_ptr<AudioBackend>(std::string* error)>;
    explicit DeferredAudioBackend(Opener opener);

    // "deferred" until a device is open, then the real backend's name.
    std::string_view Name() const override;
    void Started(SoundSource& source) override;
    void Stopped(SoundSource& source) override;
    void Paused(SoundSource& source) override;
    void Resumed(SoundSource& source) override;
    void Update(const std::vector<SoundSource*>& playing, Vec3 listener, float masterVolume,
                float realDelta) override;

    // Opens the device on the first call; a failed open is logged and not tried again (the game runs
    // silent, as it would with no device at boot). True when a device is open.
    bool Open();
    // The real backend once opened, else nullptr.
    AudioBackend* Opened() const { return real.get(); }
    bool Tried() const { return tried; }

private:
    Opener opener;
    std::unique_ptr<AudioBackend> real;
    bool tried = false;
    // Sources started before the device was open and not stopped since, by instance id.
    std::unordered_map<uint64_t, Ref<SoundSource>> waiting;
};

}  // namespace kest
