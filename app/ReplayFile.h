// The replay file: everything needed to play a recorded run again and to check that it came out the
// same. It holds the app version and the asset digest of the recording (a replay made with other code
// or other assets is refused), the seed and the fixed time step, the number of frames run, the save
// files the run started from, every input event with its frame, and the state hash of every 60th frame
// (one 64-bit value per named part).
//
// Layout (little-endian; "varint" is LEB128, unsigned): the magic "KESTREPLAY\n", a format byte, the
// header (version text, the game's name, digest, seed, step, screen size, frames), the start files, the hash
// part names, the events (frame as a delta from the previous event, a tag byte with the kind and whether the
// position repeats the previous one, the finger for touches, the position as two floats), the hashes (frame
// delta and the values), and an FNV-1a checksum of everything before it. A pointer that does not move between
// events costs two or three bytes an event. The header ends with the level flow's name after the frames.
// Format 3 adds the run's content overrides (game/ContentOverrides.h, their canonical text) after the
// flow. Format 1 (before the game and the flow were recorded) has neither and reads as a paint replay of
// the rewarding flow, the only flow there was then; formats 1 and 2 read as runs without overrides.
// Parsing treats the bytes as untrusted: it never throws or reads past the end, and a damaged or
// truncated file yields an error naming the byte offset and what was expected there. Every count is
// bounded: the frames by kMaxFrames, the screen by kMinScreenSide..kMaxScreenSide, every event and
// hash frame by the frame count, and the start files are the known ones only (kReplayStartFiles), so a
// crafted file can neither run for ever nor write any other file into the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/input/InputRecorder.h"

namespace kest {

// The files a replay starts from, in the game's data folder (the runner's is its runner/ sub-folder):
// the shop and gallery records and the preferences. No other name is read from a replay.
inline constexpr const char* kReplayStartFiles[] = {"configuration.dat", "levels.dat", "preferences.json"};
// A recorded game's name: 1 to 32 of a-z, 0-9 and '-' (the game table's names are such). Which games
// a build has is the game table's business; the replay host refuses one it does not have, by name.
bool IsGameName(std::string_view name);

struct ReplayHash {
    int64_t frame = 0;
    std::vector<uint64_t> values;  // one per part name
};

struct ReplayStartFile {
    std::string name;  // a file name in the data folder, no folders
    std::vector<uint8_t> bytes;
};

struct ReplayData {
    static constexpr uint8_t kFormat = 3;
    static constexpr uint8_t kOldestFormat = 1;   // still read: format 1 had no game name (paint)
    // The overrides' text holds only these characters ("3:ai=2,force=1.2;8:brush=52"); the replay
    // session reads it with ContentOverrides::Parse before the run.
    static constexpr std::string_view kOverrideCharacters = "0123456789abcdefghijklmnopqrstuvwxyz.:;,=-+";
    static constexpr int64_t kHashInterval = 60;  // frames between state hashes
    // A day of play at 60 frames a second; a longer run is a damaged or crafted count.
    static constexpr int64_t kMaxFrames = 60LL * 60 * 60 * 24;
    // Each side of the recorded screen in pixels: what a window or an offscreen run can be given.
    static constexpr int32_t kMinScreenSide = 64;
    static constexpr int32_t kMaxScreenSide = 8192;

    std::string version;
    std::string game;  // the game table's name of the recorded game; empty (format 1): the default
    uint64_t assetDigest = 0;
    uint64_t seed = 0;
    float step = 1.0f / 60.0f;
    int32_t screenWidth = 1080;  // pixels; input positions are in this screen's pixels
    int32_t screenHeight = 1920;
    int64_t frames = 0;
    // The level flow the run played ("plain" or "rewards"); empty for a game without one (the runner).
    std::string flow;
    // The run's content overrides in their canonical text; empty for a run of the files as they are.
    std::string overrides;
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
