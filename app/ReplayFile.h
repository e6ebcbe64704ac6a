// The replay file: everything needed to play a recorded run again and to check that it came out the
// same. It holds the app version and the asset digest of the recording (a replay made with other code
// or other assets is refused), the seed and the fixed time step, the number of frames run, the save
// files the run started from, every input event with its frame, and the state hash of every 60th frame
// (one 64-bit value per named part).
//
// Layout (little-endian; "varint" is LEB128, unsigned): the magic "KESTREPLAY\n", a format byte, the
// header (version text, digest, seed, step, screen size, frames), the start files, the hash part names, the
// events (frame as a delta from the previous event, a tag byte with the kind and whether the position repeats
// the previous one, the finger for touches, the position as two floats), the hashes (frame delta and
// the values), and an FNV-1a checksum of everything before it. A pointer that does not move between
// events costs two or three bytes an event. The header ends with the level flow's name (format 2).
// Parsing treats the bytes as untrusted: it never throws or reads past the end, and a damaged or
// truncated file yields an error naming the byte offset and what was expected there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/input/InputRecorder.h"

namespace kest {

struct ReplayHash {
    int64_t frame = 0;
    std::vector<uint64_t> values;  // one per part name
};

struct ReplayStartFile {
    std::string name;  // a file name in the data folder, no folders
    std::vector<uint8_t> bytes;
};

struct ReplayData {
    static constexpr uint8_t kFormat = 2;
    static constexpr int64_t kHashInterval = 60;  // frames between state hashes

    std::string version;
    uint64_t assetDigest = 0;
    uint64_t seed = 0;
    float step = 1.0f / 60.0f;
    int32_t screenWidth = 1080;  // pixels; input positions are in this screen's pixels
    int32_t screenHeight = 1920;
    int64_t frames = 0;
    // The level flow the run played ("plain" or "rewards"); empty for a game without one (the runner).
    std::string flow;
    std::vector<ReplayStartFile> startFiles;
    std::vector<std::string> partNames;
    std::vector<RecordedEvent> events;
    std::vector<ReplayHash> hashes;
};

struct ReplayParse {
    std::optional<ReplayData> data;  // set exactly when the bytes were a whole, valid replay
    std::string error;               // otherwise: what was wrong, at which byte
};

std::vector<uint8_t> EncodeReplay(const ReplayData& data);
ReplayParse DecodeReplay(std::span<const uint8_t> bytes);

// File access around the codec; errors name the file.
bool WriteReplayFile(const std::filesystem::path& file, const ReplayData& data, std::string& error);
ReplayParse ReadReplayFile(const std::filesystem::path& file);

}  // namespace kest
