#include "runtime/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "runtime/core/Log.h"

namespace kest {
namespace {

// The pid the holder wrote into the lock file, or 0 when there is none to read.
pid_t ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? static_cast<pid_t>(value) : 0;
}

// Records our pid so a second instance can name the one that runs; only a hint for the message.
void WriteHolder(int fd) {
    const std::string text = Str(::getpid(), "\n");
    if (::ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

std::optional<DataFolderLock> DataFolderLock::TryAcquire(const std::filesystem::path& folder,
                                                         std::string* error, pid_t* holder,
                                                         bool* heldByOther) {
    if (holder) *holder = 0;
    if (heldByOther) *heldByOther = false;
    const std::filesystem::path path = folder / kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // A full disk or a read-only folder cannot take a new lock file, but flock needs no write access
    // to one that is there already, so a second instance is still kept off the folder.
    if (fd < 0 && errno != ENOENT) {
        const int reason = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) errno = reason;
    }
    if (fd < 0) {
        if (error) {
            *error = Str("cannot open the lock file \"", path.string(), "\": ",
                         std::generic_category().message(errno));
        }
        return std::nullopt;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int reason = errno;
        if (holder && reason == EWOULDBLOCK) *holder = ReadHolder(fd);
        if (heldByOther) *heldByOther = reason == EWOULDBLOCK;
        if (error) {
            *error = reason == EWOULDBLOCK
                         ? Str("another instance is running with the data folder \"", folder.string(), "\"")
                         : Str("cannot lock \"", path.string(), "\": ", std::generic_category().message(reason));
        }
        ::close(fd);
        return std::nullopt;
    }
    WriteHolder(fd);
    return DataFolderLock(folder, fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : folder(std::move(other.folder)), fd(std::exchange(other.fd, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        folder = std::move(other.folder);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
    if (fd < 0) return;
    // Closing drops the lock; the file stays (removing it could race a process that just opened it).
    ::close(fd);
    fd = -1;
}

}  // namespace kest
