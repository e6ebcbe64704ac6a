// Whole-file reads and crash-safe whole-file replacement for the app's save files and preferences.
// Called by the preference store and by every module that keeps a save file in the data folder.
// Each call is synchronous and self-contained (main thread, like the rest of the runtime); nothing is
// cached between calls. ReadFile and WriteFileAtomic report failures through `error` and never log,
// so the caller can word the message for its own file; KeepDamagedCopy and RemoveStaleTemporaryFiles
// log what they did. Only regular files are read or replaced, so a FIFO, a device or a symbolic link
// left in a save file's place can neither hang the game nor be overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace kest {

// No limit on the size ReadFile accepts.
inline constexpr uint64_t kNoSizeLimit = std::numeric_limits<uint64_t>::max();

// Reasons of a failed read or write that are not an operating-system error; they come in `code` with
// FileIoCategory() and have their own messages.
enum class FileIoError {
    NotRegularFile = 1,  // a folder, FIFO, device or socket (after following symbolic links)
    TooLarge,            // larger than the caller's size limit
    NotReplaceable,      // the target exists and is not a regular file (a symbolic link included)
};
const std::error_category& FileIoCategory();
std::error_code MakeErrorCode(FileIoError error);

// Replaces `path` with `bytes` so that a crash or a full disk at any moment leaves either the old
// file or the new one, never a mix: the bytes go to a uniquely named temporary file beside the target,
// are flushed to disk, and the temporary is renamed over the target; then the folder itself is synced
// so the rename survives a power cut. Only a regular file or a missing one is replaced: a symbolic
// link, FIFO, device or socket at `path` is refused (FileIoError::NotReplaceable) and left as it is
// (a folder cannot be renamed over, so the rename itself fails).
// Returns true when the new content is in place. When only the folder sync failed, that is still true
// and `notice` (when given) says the rename may not survive a power cut. On failure the temporary is
// removed, the previous file is left as it was, and `error` (when given) names the file and the reason.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr, std::string* notice = nullptr,
                     std::error_code* code = nullptr);

// Reads the whole file. On failure returns nothing; `error` names the file and the reason and
// `code` carries the OS error (or a FileIoError) so callers can tell a missing file (a first start)
// from a broken one. Only regular files are read: the file is opened without blocking (a FIFO cannot
// hang the caller) and anything else is refused before reading. A file above `maxBytes` is refused
// before anything is read (FileIoError::TooLarge). Allocation failures propagate as exceptions.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path, std::string* error = nullptr,
                                             std::error_code* code = nullptr, uint64_t maxBytes = kNoSizeLimit);

// Test hook: when set, ReadFile calls it with the path after the checks and before reading, and an
// exception it throws propagates as a failed allocation would. Pass an empty function to clear it.
void SetReadFileHookForTesting(std::function<void(const std::filesystem::path&)> hook);

// True for the errors that mean "there is no such file" rather than "the file is broken":
// the file or one of its folders does not exist.
bool IsMissingFileError(const std::error_code& code);

// What is at `path` without following a symbolic link: nothing (missing), a regular file, a folder,
// or something else (a symbolic link, FIFO, device or socket). `Unknown` when even that cannot be
// told (for example an unsearchable folder); `code` then carries the reason.
enum class PathKind { Missing, RegularFile, Folder, Other, Unknown };
PathKind InspectPath(const std::filesystem::path& path, std::error_code* code = nullptr);

// The path a damaged file is kept under: NAME.bad beside it.
std::filesystem::path DamagedCopyPath(const std::filesystem::path& path);
// How many damaged copies are kept: NAME.bad (the newest), NAME.bad.1, NAME.bad.2 (the oldest).
inline constexpr int kDamagedCopiesKept = 3;

// Keeps a file that could not be understood as NAME.bad beside it, so a damaged save survives for
// support before the next save overwrites the original; the older copies move to NAME.bad.1 and
// NAME.bad.2 and the oldest is dropped. The original stays in place when it can be read within
// `maxCopyBytes` (the copy is written atomically); a file that cannot be read or is larger is renamed
// instead, which needs no second copy in memory; so is a folder in the file's place. A symbolic link,
// FIFO, device or socket is the user's, not a damaged save: it is left where it is and not kept. Logs the outcome; returns false when no copy could be kept.
bool KeepDamagedCopy(const std::filesystem::path& path, uint64_t maxCopyBytes = kNoSizeLimit);

// Removes the temporary files (".NAME.tmp-PID-...") a killed save left in `folder`, skipping those of
// a process that still runs. Call once at start, after taking the folder's lock. Logs what it removed;
// answers how many.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// Makes an exceeded file-size limit (ulimit -f) an EFBIG write error that the failed-save path
// reports, instead of the SIGXFSZ that kills the process without a message. Call once at start.
void IgnoreFileSizeLimitSignal();

}  // namespace kest
