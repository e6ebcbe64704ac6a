// The advisory lock that keeps two game processes off one data folder: both would load the same
// record, both would save, and the last writer would silently drop the other's progress.
// The app host takes it right after preparing the data folder and holds it for the whole run; a
// process that cannot get it stops with a message (another instance runs with this folder). A tool
// or worker that must run beside a game (a batch simulator, a second test) uses its own folder
// (--data-dir) instead of waiting for this one.
// The lock is an flock on "NAME/.lock" and lives as long as the DataFolderLock object (or the process:
// the system drops it when the process ends, however it ends, so a crash leaves no stale lock).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kest {

class DataFolderLock {
public:
    static constexpr const char* kFileName = ".lock";

    // Takes the lock on `folder` without waiting. nullopt when another open lock holds it (`heldByOther`
    // true, `holder` naming that process's pid when it wrote one, else 0) or when the lock file cannot
    // be made (`error` says which). An existing lock file in a folder that cannot be written to (full or
    // read-only) is still locked, opened for reading.
    static std::optional<DataFolderLock> TryAcquire(const std::filesystem::path& folder,
                                                    std::string* error = nullptr, pid_t* holder = nullptr,
                                                    bool* heldByOther = nullptr);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    const std::filesystem::path& Folder() const { return folder; }

private:
    DataFolderLock(std::filesystem::path folder, int fd) : folder(std::move(folder)), fd(fd) {}
    void Release();

    std::filesystem::path folder;
    int fd = -1;
};

}  // namespace kest
