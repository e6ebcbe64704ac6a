#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/core/Log.h"

using namespace kest;

namespace {
// A WAV file in bytes, with the fields a test wants to get wrong.
struct Wav {
    // The defaults describe a valid file, 16-bit mono PCM at 8000 Hz, so a test sets only what it
    // is about.
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 8000;
    std::vector<uint8_t> data;
    bool withFormat = true, withData = true;
    std::vector<uint8_t> extraChunkBeforeFormat;  // odd length, to check padding

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        auto put = [&](const void* p, size_t n) {
            out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n);
        };
        auto u32 = [&](uint32_t v) { put(&v, 4); };
        auto u16 = [&](uint16_t v) { put(&v, 2); };
        put("RIFF", 4);
        u32(0);  // size left wrong on purpose: readers must not rely on it
        put("WAVE", 4);
        if (!extraChunkBeforeFormat.empty()) {
            put("LIST", 4);
            u32(static_cast<uint32_t>(extraChunkBeforeFormat.size()));
            put(extraChunkBeforeFormat.data(), extraChunkBeforeFormat.size());
            // RIFF chunks start at even offsets. The pad byte is written after the content but is
            // not counted in the size field, so a reader has to round up by itself.
            if (extraChunkBeforeFormat.size() % 2) out.push_back(0);
        }
        if (withFormat) {
            put("fmt ", 4);
            // The size of a plain PCM format chunk: 2 + 2 + 4 + 4 + 2 + 2 bytes for the six fields
            // that follow.
            u32(16);
            u16(format);
            u16(channels);
            u32(rate);
            // Bytes per second and then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and
            // 4.
            u32(rate * channels * bits / 8);
            u16(static_cast<uint16_t>(channels * bits / 8));
            u16(bits);
        }
        if (withData) {
            put("data", 4);
            u32(static_cast<uint32_t>(data.size()));
            put(data.data(), data.size());
        }
        return out;
    }
};
}  // namespace

TEST(SoundClipTest, ReadsPcmAcrossOddChunks) {
    Wav w;
    w.channels = 2;
    // Nine bytes at 4 per frame make 2 whole frames with 1 byte left over, which must be dropped
    // and not read as half a sample. The values include both ends of the 16-bit range.
    w.data = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F, 0xAA};  // two stereo frames and a stray byte
    // Three bytes are followed by one pad byte; a reader that skipped only three would look for
    // the next chunk one byte too early and miss the format.
    w.extraChunkBeforeFormat = {'a', 'b', 'c'};
    std::string error;
    auto clip = SoundClip::FromWavBytes(w.Bytes(), "t", &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frames(), 2);
    EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{1, -1, -32768, 32767}));
    // Length counts frames, not samples: the four samples are two stereo frames, so it is 2 / 8000
    // seconds.
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f / 8000);

    w.bits = 8;
    w.channels = 1;
    w.data = {0x80, 0xFF, 0x00};
    clip = SoundClip::FromWavBytes(w.Bytes(), "t", &error);
    ASSERT_NE(clip, nullptr) << error;
    // 8-bit WAV samples are unsigned around 128, so each becomes (byte - 128) * 256: 0x80 gives 0,
    // 0xFF gives 32512 and 0x00 gives -32768.
    EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
}

TEST(SoundClipTest, RejectsWhatItCannotRead) {
    struct Case {
        const char* what;
        Wav wav;
        const char* error;
    };
    Wav base;
    // Two zero bytes are one silent 16-bit sample, which makes base readable; each case then
    // spoils a single thing in its own copy.
    base.data = {0, 0};
    std::vector<Case> cases;
    cases.push_back({"float", base, "unsupported encoding 3 (only PCM is read)"});
    cases.back().wav.format = 3;
    cases.push_back({"24-bit", base, "unsupported sample size of 24 bits (8 or 16 are read)"});
    cases.back().wav.bits = 24;
    cases.push_back({"no channels", base, "unsupported channel count 0"});
    cases.back().wav.channels = 0;
    cases.push_back({"no format", base, "no format chunk"});
    cases.back().wav.withFormat = false;
    cases.push_back({"no data", base, "no data chunk"});
    cases.back().wav.withData = false;
    cases.push_back({"zero rate", base, "unsupported sample rate 0"});
    cases.back().wav.rate = 0;
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left by the previous case cannot pass for
        // this one.
        std::string error;
        EXPECT_EQ(SoundClip::FromWavBytes(c.wav.Bytes(), "t", &error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    std::string error;
    const uint8_t text[] = "hello, not a sound";
    EXPECT_EQ(SoundClip::FromWavBytes(text, "t", &error), nullptr);
    EXPECT_EQ(error, "not a RIFF/WAVE file");
    // Cut in the middle of the format chunk.
    auto bytes = base.Bytes();
    // The RIFF header takes 12 bytes and the chunk header 8, so cutting at 30 leaves 10 of the 16
    // format bytes the chunk announces.
    bytes.resize(30);
    EXPECT_EQ(SoundClip::FromWavBytes(bytes, "t", &error), nullptr);
    EXPECT_EQ(error, "format chunk is too short");
}

TEST(SoundClipTest, MissingOrBrokenFileIsReportedWithNameAndPath) {
    TempDir dir;
    LogCapture cap;
    const auto missing = dir.path / "pop.wav";
    EXPECT_EQ(SoundClip::LoadFromFile(missing), nullptr);
    // The clip is named after the file without its extension, so pop.wav is reported as 'pop' next
    // to the full path.
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Cannot load sound clip 'pop' from " + missing.string() +
                                                  ": the file cannot be opened"));
    const auto broken = dir.path / "hiss.wav";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(broken) << "not a sound";
    EXPECT_EQ(SoundClip::LoadFromFile(broken), nullptr);
    EXPECT_TRUE(cap.Contains(
        LogLevel::Error, "Cannot load sound clip 'hiss' from " + broken.string() + ": not a RIFF/WAVE file"));
}

TEST(SoundClipTest, ButtonClicksAreShortDistinctClips) {
    const std::filesystem::path folder = std::filesystem::path(KEST_DEFAULT_ASSET_DIR) / "sounds";
    std::vector<std::unique_ptr<SoundClip>> clips;
    for (const char* name : {"click1.wav", "click2.wav", "click3.wav"}) {
        auto clip = SoundClip::LoadFromFile(folder / name);
        ASSERT_NE(clip, nullptr) << name;
        // The accepted range is 40 to 90 milliseconds, short enough for a click and long enough to
        // rule out an empty clip.
        EXPECT_GE(clip->Length(), 0.04f) << name;
        EXPECT_LE(clip->Length(), 0.09f) << name;
        clips.push_back(std::move(clip));
    }
    // All three pairs are compared, because two clips that both differ from a third can still
    // equal each other.
    EXPECT_NE(clips[0]->Samples(), clips[1]->Samples());
    EXPECT_NE(clips[1]->Samples(), clips[2]->Samples());
    EXPECT_NE(clips[0]->Samples(), clips[2]->Samples());
}

// The music and the longer jingles are Ogg Vorbis, decoded whole at load; what is not a whole Vorbis
// stream is refused with what is wrong and, from a file, its name and path.
TEST(SoundClipTest, DecodesOggVorbisAndRefusesADamagedStream) {
    const std::filesystem::path folder = std::filesystem::path(KEST_DEFAULT_ASSET_DIR) / "sounds";
    auto loop = SoundClip::LoadFromFile(folder / "music-menu.ogg");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Name(), "music-menu");
    EXPECT_EQ(loop->Channels(), 1);
    EXPECT_EQ(loop->SampleRate(), 22050);
    EXPECT_NEAR(loop->Length(), 10.0f, 0.01f);  // four bars at 96 beats a minute, to the sample
    const auto loudest = std::max_element(loop->Samples().begin(), loop->Samples().end());
    EXPECT_GT(*loudest, 8000) << "the loop is not silence";

    std::ifstream in(folder / "win.ogg", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4000u);
    std::string error;
    EXPECT_NE(SoundClip::FromOggBytes(bytes, "win", &error), nullptr) << error;
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 100);  // inside the first header page
    EXPECT_EQ(SoundClip::FromOggBytes(cut, "win", &error), nullptr);
    EXPECT_EQ(error, "not a Vorbis stream, or a damaged one");
    std::vector<uint8_t> scrambled = bytes;
    for (size_t i = 60; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5a;
    EXPECT_EQ(SoundClip::FromOggBytes(scrambled, "win", &error), nullptr);
    EXPECT_EQ(SoundClip::FromOggBytes(Wav{}.Bytes(), "win", &error), nullptr);
    EXPECT_EQ(error, "not an Ogg stream");

    TempDir dir;
    LogCapture cap;
    const auto broken = dir.path / "hum.ogg";
    std::ofstream(broken, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), 100);
    EXPECT_EQ(SoundClip::LoadFromFile(broken), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Cannot load sound clip 'hum' from " + broken.string() +
                                                  ": not a Vorbis stream, or a damaged one"));
}
