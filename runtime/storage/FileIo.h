// Whole-file reads and crash-safe whole-file replacement for the app's save files and preferences.
// Called by the preference store and by every module that keeps a save file in the data folder.
// Each call is synchronous and self-contained (main thread, like the rest of the runtime); nothing is
// cached between calls. ReadFile and WriteFileAtomic report failures through `error` and never log,
// so the caller can word the message for its own file; KeepDamagedCopy logs what it did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace kest {

// Replaces `path` with `bytes` so that a crash or a full disk at any moment leaves either the old
// file or the new one, never a mix: the bytes go to a uniquely named temporary file beside the target,
// are flushed to disk, and the temporary is renamed over the target; then the folder itself is synced
// so the rename survives a power cut. On failure the temporary is removed, the previous file is left
// as it was, and `error` (when given) names the file and the operating system's reason.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);

// Reads the whole file. On failure returns nothing; `error` names the file and the reason and
// `code` carries the OS error so callers can tell a missing file (a first start) from a broken one.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path, std::string* error = nullptr,
                                             std::error_code* code = nullptr);

// True for the errors that mean "there is no such file" rather than "the file is broken":
// the file or one of its folders does not exist.
bool IsMissingFileError(const std::error_code& code);

// The path a damaged file is kept under: NAME.bad beside it.
std::filesystem::path DamagedCopyPath(const std::filesystem::path& path);

// Keeps a file that could not be understood as NAME.bad beside it, replacing an older .bad, so a
// damaged save survives for support before the next save overwrites the original. The original stays
// in place when it can be read (the copy is written atomically); a file that cannot even be read is
// renamed instead. Logs the outcome; returns false when no copy could be kept.
bool KeepDamagedCopy(const std::filesystem::path& path);

}  // namespace kest
