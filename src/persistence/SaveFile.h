// Reading and writing one save record file in the data folder ("levels.dat", "configuration.dat").
// Called by the gallery and shop modules around SaveCodec: the codec turns records into bytes, this
// layer owns the file and every way it can go wrong, so that neither module can lose a player's
// progress by itself:
//   - a missing file is a first start and gives a fresh record silently;
//   - a file that cannot be read or decoded (any failure, a thrown exception or one above
//     kMaxSaveFileBytes included) is logged (file and reason), kept as NAME.bad beside it (the last
//     three as NAME.bad, .bad.1, .bad.2), and gives a fresh record (never a partly filled one); the
//     next save then replaces the original. When no copy could be kept, saves of this run leave the
//     original alone rather than replace the player's progress with the fresh record;
//   - anything but a regular file (a FIFO, a device, a symbolic link, a folder) is neither read nor
//     replaced: the run goes on with a fresh record in memory and says so;
//   - a save replaces the file atomically, so a crash or a full disk leaves the previous file whole;
//     a failed save is logged and reported as false, and the caller's in-memory record is untouched.
// Synchronous, main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/SaveCodec.h"
#include "runtime/core/Log.h"

namespace KestTemplateNamespace {

// A save file above this size is a damaged file: it is not read, but moved aside as NAME.bad.
inline constexpr uint64_t kMaxSaveFileBytes = 16ull * 1024 * 1024;

// Logs why `path` could not be used and keeps it as NAME.bad. `what` names the record for the player's
// support ("level progress"), `reason` says what was wrong.
void ReportDamagedSaveFile(const std::filesystem::path& path, std::string_view what, std::string_view reason);

// Reads `path` and decodes it with `decode`; a fresh Record when the file is missing or unusable.
template <typename Record>
Record LoadSaveRecord(const std::filesystem::path& path, std::string_view what,
                      DecodeResult<Record> (*decode)(std::span<const uint8_t>));

// Writes `bytes` over `path` atomically. False (logged, naming the record and the reason) on failure,
// and also when this run could not keep a damaged original at `path` (it is then left alone).
bool StoreSaveFile(const std::filesystem::path& path, std::string_view what, std::span<const uint8_t> bytes);
// How many StoreSaveFile calls of this process have failed, so a run can end with the failure exit code.
uint64_t FailedSaveCount();

// Removes the file (an explicit reset); a missing file is not an error. False (logged) when it could
// not be removed.
bool DeleteSaveFile(const std::filesystem::path& path, std::string_view what);

// Reads the bytes of a save file: nullopt with `missing` set for a first start, nullopt after
// ReportDamagedSaveFile for a file that exists but cannot be read (or could not be reached).
std::optional<std::vector<uint8_t>> ReadSaveFile(const std::filesystem::path& path, std::string_view what,
                                                 bool& missing);

template <typename Record>
Record LoadSaveRecord(const std::filesystem::path& path, std::string_view what,
                      DecodeResult<Record> (*decode)(std::span<const uint8_t>)) {
    // Every failure ends here, exceptions included (an allocation failure while reading or decoding):
    // letting one escape would skip the damaged-file path and let the next save replace the file.
    std::string failure;
    try {
        bool missing = false;
        auto bytes = ReadSaveFile(path, what, missing);
        if (!bytes) return Record{};
        DecodeResult<Record> result = decode(*bytes);
        if (result.Ok()) return std::move(*result.record);
        failure = std::move(result.error);
    } catch (const std::exception& e) {
        failure = kest::Str("reading or decoding it failed: ", e.what());
    } catch (...) {
        failure = "reading or decoding it failed with an unknown exception";
    }
    ReportDamagedSaveFile(path, what, failure);
    return Record{};
}

}  // namespace KestTemplateNamespace
