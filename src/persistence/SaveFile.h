// Reading and writing one save record file in the data folder ("levels.dat", "configuration.dat").
// Called by the gallery and shop modules around SaveCodec: the codec turns records into bytes, this
// layer owns the file and every way it can go wrong, so that neither module can lose a player's
// progress by itself:
//   - a missing file is a first start and gives a fresh record silently;
//   - a file that cannot be read or decoded is logged (file and reason), kept as NAME.bad beside it,
//     and gives a fresh record (never a partly filled one); the next save then replaces the original;
//   - a save replaces the file atomically, so a crash or a full disk leaves the previous file whole;
//     a failed save is logged and reported as false, and the caller's in-memory record is untouched.
// Synchronous, main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/SaveCodec.h"

namespace KestTemplateNamespace {

// Logs why `path` could not be used and keeps it as NAME.bad. `what` names the record for the player's
// support ("level progress"), `reason` says what was wrong.
void ReportDamagedSaveFile(const std::filesystem::path& path, std::string_view what, std::string_view reason);

// Reads `path` and decodes it with `decode`; a fresh Record when the file is missing or unusable.
template <typename Record>
Record LoadSaveRecord(const std::filesystem::path& path, std::string_view what,
                      DecodeResult<Record> (*decode)(std::span<const uint8_t>));

// Writes `bytes` over `path` atomically. False (logged, naming the record and the reason) on failure.
bool StoreSaveFile(const std::filesystem::path& path, std::string_view what, std::span<const uint8_t> bytes);

// Removes the file; a missing file is not an error. False (logged) when it could not be removed.
bool DeleteSaveFile(const std::filesystem::path& path, std::string_view what);

// Reads the bytes of a save file: nullopt with `missing` set for a first start, nullopt after
// ReportDamagedSaveFile for a file that exists but cannot be read.
std::optional<std::vector<uint8_t>> ReadSaveFile(const std::filesystem::path& path, std::string_view what,
                                                 bool& missing);

template <typename Record>
Record LoadSaveRecord(const std::filesystem::path& path, std::string_view what,
                      DecodeResult<Record> (*decode)(std::span<const uint8_t>)) {
    bool missing = false;
    auto bytes = ReadSaveFile(path, what, missing);
    if (!bytes) return Record{};
    DecodeResult<Record> result = decode(*bytes);
    if (!result.Ok()) {
        ReportDamagedSaveFile(path, what, result.error);
        return Record{};
    }
    return std::move(*result.record);
}

}  // namespace KestTemplateNamespace
