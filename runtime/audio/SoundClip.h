// SoundClip: decoded sound as 16-bit PCM samples, interleaved by channel. Clips loaded from assets are
// owned by the resource store; sources keep Ref<SoundClip>. Two file kinds: WAV, with a reader of our
// own (RIFF/WAVE, PCM 8 or 16 bit, any channel count up to 8, chunks in any order), for the short
// clicks; and Ogg Vorbis, decoded whole at load with stb_vorbis, for the music and the longer jingles
// (a tenth of the bytes to download). Anything either cannot read is reported with the file's name
// and path and answers nullptr, so the asset's reference reads as none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/assets/Asset.h"

namespace kest {

class SoundClip : public Asset {
public:
    SoundClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    // Reads a WAV file, or an Ogg Vorbis file when its name ends in ".ogg"; nullptr (error logged with
    // the clip's name and path) when it cannot.
    static std::unique_ptr<SoundClip> LoadFromFile(const std::filesystem::path& file);
    // Decodes WAV bytes; nullptr with `error` set to what is wrong.
    static std::unique_ptr<SoundClip> FromWavBytes(std::span<const uint8_t> bytes, std::string name,
                                                   std::string* error);
    // Decodes a whole Ogg Vorbis stream; nullptr with `error` set to what is wrong.
    static std::unique_ptr<SoundClip> FromOggBytes(std::span<const uint8_t> bytes, std::string name,
                                                   std::string* error);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    // Sample frames (one sample per channel each).
    int64_t Frames() const { return static_cast<int64_t>(samples.size()) / channels; }
    // Length in seconds.
    float Length() const { return static_cast<float>(static_cast<double>(Frames()) / sampleRate); }
    const std::vector<int16_t>& Samples() const { return samples; }

private:
    std::string name;
    int sampleRate;
    int channels;
    std::vector<int16_t> samples;
};

}  // namespace kest
