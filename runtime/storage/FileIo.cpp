#include "runtime/storage/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "runtime/core/Log.h"

namespace kest {
namespace {

std::string OsReason(int errorNumber) {
    return std::generic_category().message(errorNumber);
}

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Closes the descriptor on every path out of a function unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd; }
    bool Valid() const { return fd >= 0; }
    // Closes now and reports the result: on some file systems a failed close is the first sign
    // that buffered data never reached the disk.
    int Close() {
        int result = ::close(fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// A name no other writer in this or another process uses at the same moment: the pid separates
// processes, the counter calls in this process, the clock runs of a recycled pid. O_EXCL guards the rest.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    static std::atomic<uint64_t> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return FolderOf(path) /
           Str(".", path.filename().string(), ".tmp-", ::getpid(), "-", counter++, "-", ticks);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. File systems that cannot sync a folder answer EINVAL; there the
// rename is as durable as that file system allows, which is not a failure of the write.
bool SyncFolder(const std::filesystem::path& folder, int* errorNumber) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid()) {
        *errorNumber = errno;
        return false;
    }
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        *errorNumber = errno;
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error) {
    if (path.filename().empty()) {
        SetError(error, Str("Cannot write \"", path.string(), "\": the path names no file"));
        return false;
    }
    const std::filesystem::path temporary = TemporaryPathFor(path);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        SetError(error, Str("Cannot write \"", path.string(), "\": creating the temporary file \"",
                            temporary.string(), "\" failed: ", OsReason(errno)));
        return false;
    }
    auto fail = [&](const char* step, int errorNumber) {
        SetError(error,
                 Str("Cannot write \"", path.string(), "\": ", step, " failed: ", OsReason(errorNumber)));
        if (file.Valid()) file.Close();
        ::unlink(temporary.c_str());
        return false;
    };
    if (!WriteAll(file.Get(), bytes)) return fail("writing", errno);
    if (::fsync(file.Get()) != 0) return fail("flushing to disk", errno);
    if (file.Close() != 0) return fail("closing", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("replacing the file", errno);

    int folderError = 0;
    if (!SyncFolder(FolderOf(path), &folderError)) {
        // The new content is in place, but the rename may not survive a power cut; say so rather
        // than report a durable save.
        SetError(error,
                 Str("Wrote \"", path.string(), "\" but syncing its folder failed: ", OsReason(folderError)));
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path, std::string* error,
                                             std::error_code* code) {
    auto fail = [&](int errorNumber) -> std::optional<std::vector<uint8_t>> {
        SetError(error, Str("Cannot read \"", path.string(), "\": ", OsReason(errorNumber)));
        if (code) *code = std::error_code(errorNumber, std::generic_category());
        return std::nullopt;
    };
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return fail(errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return fail(errno);
    if (S_ISDIR(info.st_mode)) return fail(EISDIR);

    std::vector<uint8_t> bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (code) code->clear();
    return bytes;
}

bool IsMissingFileError(const std::error_code& code) {
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

std::filesystem::path DamagedCopyPath(const std::filesystem::path& path) {
    std::filesystem::path copy = path;
    copy += ".bad";
    return copy;
}

bool KeepDamagedCopy(const std::filesystem::path& path) {
    const std::filesystem::path copy = DamagedCopyPath(path);
    std::string readError;
    std::error_code readCode;
    auto bytes = ReadFile(path, &readError, &readCode);
    if (!bytes && IsMissingFileError(readCode)) {
        Log::Warning(Str("No damaged file to keep at \"", path.string(), "\""));
        return false;
    }
    if (bytes) {
        std::string writeError;
        if (WriteFileAtomic(copy, *bytes, &writeError)) {
            Log::Info(
                Str("Kept a copy of the damaged file \"", path.string(), "\" as \"", copy.string(), "\""));
            return true;
        }
        Log::Error(Str("Could not keep a copy of the damaged file \"", path.string(), "\": ", writeError));
        return false;
    }
    // Unreadable (no permission, I/O error): moving it aside needs no read access and still keeps it.
    std::error_code renameError;
    std::filesystem::rename(path, copy, renameError);
    if (renameError) {
        Log::Error(Str("Could not keep the damaged file \"", path.string(), "\": ", readError,
                       "; moving it to \"", copy.string(), "\" failed: ", renameError.message()));
        return false;
    }
    Log::Info(Str("Moved the unreadable file \"", path.string(), "\" to \"", copy.string(), "\""));
    return true;
}

}  // namespace kest
