#include "runtime/audio/SoundClip.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "runtime/core/Log.h"

// Declarations only: the native build links Debian's compiled stb, the browser build compiles the
// implementation once (cmake/StbImplementation.c).
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace kest {
namespace {

// Little-endian: the bytes 44 AC 00 00 (hex) give 44100. The top byte is widened to unsigned
// before its shift, since a value of 128 or more would not fit a signed int.
uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

// Rate and channel count are raised to at least 1 because Frames and Length divide by them.
SoundClip::SoundClip(std::string n, int rate, int ch, std::vector<int16_t> s)
    : name(std::move(n)), sampleRate(std::max(rate, 1)), channels(std::max(ch, 1)), samples(std::move(s)) {}

std::unique_ptr<SoundClip> SoundClip::FromWavBytes(std::span<const uint8_t> bytes, std::string name,
                                                   std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<SoundClip> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (bytes.size() < 12 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(bytes.data() + 8), 4) != "WAVE")
        return fail("not a RIFF/WAVE file");

    // Walk the chunks; the RIFF size field is not trusted (writers get it wrong), the bytes are.
    Format fmt;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::string_view id(reinterpret_cast<const char*>(bytes.data() + pos), 4);
        const size_t size = U32(bytes.data() + pos + 4);
        const size_t body = pos + 8;
        // The loop condition keeps body within the bytes, so the subtraction cannot wrap. A chunk
        // that claims more than is left is cut to what is there.
        const size_t available = std::min(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16) return fail("format chunk is too short");
            const uint8_t* f = bytes.data() + body;
            fmt = {U16(f), U16(f + 2), U32(f + 4), U16(f + 12), U16(f + 14)};
            if (fmt.tag == kExtensible && available >= 26)
                fmt.tag = U16(f + 24);  // the sub-format's first two bytes
            haveFormat = true;
        } else if (id == "data") {
            data = bytes.subspan(body, available);
            haveData = true;
        }
        if (size > bytes.size() - body) break;  // truncated: what there is was taken
        // With a body at 20 and a size of 5, the next chunk starts at 26: 20 + 5 + 1 byte of
        // padding.
        pos = body + size + (size & 1);         // chunks are padded to an even length
    }
    // The format is judged only after the walk, so the data chunk may come before the format
    // chunk. These checks also rule out a zero frame size in the division below.
    if (!haveFormat) return fail("no format chunk");
    if (!haveData) return fail("no data chunk");
    if (fmt.tag != kPcm) return fail(Str("unsupported encoding ", fmt.tag, " (only PCM is read)"));
    if (fmt.bits != 8 && fmt.bits != 16)
        return fail(Str("unsupported sample size of ", fmt.bits, " bits (8 or 16 are read)"));
    if (fmt.channels < 1 || fmt.channels > 8) return fail(Str("unsupported channel count ", fmt.channels));
    if (fmt.sampleRate < 1000 || fmt.sampleRate > 384000)
        return fail(Str("unsupported sample rate ", fmt.sampleRate));

    const size_t bytesPerSample = fmt.bits / 8;
    const size_t frameBytes = bytesPerSample * fmt.channels;
    // For 16-bit stereo a frame is 4 bytes, so 10 bytes of data give 2 frames, or 4 samples, and
    // the last 2 bytes are left out.
    const size_t frames = data.size() / frameBytes;  // a partial last frame is dropped
    std::vector<int16_t> samples(frames * fmt.channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint8_t* s = data.data() + i * bytesPerSample;
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        samples[i] = fmt.bits == 16 ? static_cast<int16_t>(U16(s)) : static_cast<int16_t>((s[0] - 128) * 256);
    }
    return std::make_unique<SoundClip>(std::move(name), static_cast<int>(fmt.sampleRate), fmt.channels,
                                       std::move(samples));
}

std::unique_ptr<SoundClip> SoundClip::FromOggBytes(std::span<const uint8_t> bytes, std::string name,
                                                   std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<SoundClip> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (bytes.size() < 4 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "OggS")
        return fail("not an Ogg stream");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("the file is too large");
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &decoded);
    if (frames < 0 || !decoded) {
        std::free(decoded);
        return fail("not a Vorbis stream, or a damaged one");
    }
    // The decoder's buffer is malloc'd; it is copied out and freed here.
    std::vector<int16_t> samples(decoded,
                                 decoded + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(decoded);
    if (channels < 1 || channels > 8) return fail(Str("unsupported channel count ", channels));
    if (rate < 1000 || rate > 384000) return fail(Str("unsupported sample rate ", rate));
    if (frames == 0) return fail("the stream holds no samples");
    return std::make_unique<SoundClip>(std::move(name), rate, channels, std::move(samples));
}

std::unique_ptr<SoundClip> SoundClip::LoadFromFile(const std::filesystem::path& file) {
    const std::string name = file.stem().string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(
            Str("Cannot load sound clip '", name, "' from ", file.string(), ": the file cannot be opened"));
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip =
        file.extension() == ".ogg" ? FromOggBytes(bytes, name, &error) : FromWavBytes(bytes, name, &error);
    if (!clip) Log::Error(Str("Cannot load sound clip '", name, "' from ", file.string(), ": ", error));
    return clip;
}

}  // namespace kest
