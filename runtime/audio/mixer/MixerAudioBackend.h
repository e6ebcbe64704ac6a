// MixerAudioBackend: sound output on SDL2_mixer. Each clip becomes one Mix_Chunk, converted once from
// the clip's 16-bit PCM to the device's format (made on first play, freed a little after the clip is
// destroyed); each playing source holds one mixer channel. Every frame the audio system hands over
// the playing sources: each channel's volume follows its source's gain (volume, master volume,
// distance), and a channel the mixer finished stops its source, so the clip's end is reported back.
// Pitch is not applied to the sound; the source's clock still runs at its pitch, exactly as with the
// null backend, so the game behaves the same with and without a sound card.
//
// Create it after SDL is loaded and before the audio system; it opens the audio device and closes it
// when destroyed. One at a time (SDL_mixer's device is process-wide).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/audio/AudioSystem.h"

struct Mix_Chunk;

namespace kest {

class MixerAudioBackend : public AudioBackend {
public:
    static constexpr int Channels = 32;

    // nullptr with `error` set when there is no usable audio device.
    static std::unique_ptr<MixerAudioBackend> Create(std::string* error);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    std::string_view Name() const override { return "sdl-mixer"; }
    void Started(SoundSource& source) override;
    void Stopped(SoundSource& source) override;
    void Paused(SoundSource& source) override;
    void Resumed(SoundSource& source) override;
    void Update(const std::vector<SoundSource*>& playing, Vec3 listener, float masterVolume,
                float realDelta) override;

    // Pauses or resumes every channel (the window host while minimised).
    void PauseAll(bool paused);
    // The mixer channel a source plays on, or -1; and its volume 0..128 (tests).
    int ChannelOf(const SoundSource& source) const;
    int ChannelVolume(int channel) const;

private:
    MixerAudioBackend() = default;
    struct Chunk {
        Ref<SoundClip> clip;
        std::vector<uint8_t> data;  // the converted samples the chunk points into
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        Ref<SoundSource> source;
        int channel = -1;
        uint32_t endsSeen = 0;  // the channel's end count when it started
    };
    Chunk* ChunkFor(const SoundClip& clip);
    bool Owns(const Voice& v) const;
    void Halt(uint64_t sourceId);
    void Sweep();

    std::unordered_map<uint64_t, Chunk> chunks;  // by clip instance id
    std::unordered_map<uint64_t, Voice> voices;  // by source instance id
    int deviceRate = 0;
    uint16_t deviceFormat = 0;
    int deviceChannels = 0;
    bool warnedNoChannel = false;
};

}  // namespace kest
