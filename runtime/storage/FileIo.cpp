#include "runtime/storage/FileIo.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <signal.h>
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

class FileIoErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "kest-file-io"; }
    std::string message(int value) const override {
        switch (static_cast<FileIoError>(value)) {
            case FileIoError::NotRegularFile: return "not a regular file";
            case FileIoError::TooLarge: return "file too large";
            case FileIoError::NotReplaceable: return "not a regular file, so it is not replaced";
        }
        return "unknown file error";
    }
};

std::function<void(const std::filesystem::path&)>& ReadFileHook() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

// Names what a non-regular file is, for messages ("a FIFO").
const char* DescribeFileType(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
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

const std::error_category& FileIoCategory() {
    static const FileIoErrorCategory category;
    return category;
}

std::error_code MakeErrorCode(FileIoError error) {
    return {static_cast<int>(error), FileIoCategory()};
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error,
                     std::string* notice, std::error_code* code) {
    if (notice) notice->clear();
    auto setCode = [&](std::error_code value) {
        if (code) *code = value;
    };
    setCode({});
    if (path.filename().empty()) {
        SetError(error, Str("Cannot write \"", path.string(), "\": the path names no file"));
        setCode(std::make_error_code(std::errc::invalid_argument));
        return false;
    }
    // Renaming over a symbolic link or a device node would silently put a regular file in its
    // place; refuse instead and leave it for the user.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        SetError(error, Str("Cannot write \"", path.string(), "\": it is ", DescribeFileType(existing.st_mode),
                            ", not a regular file, and is left as it is"));
        setCode(MakeErrorCode(FileIoError::NotReplaceable));
        return false;
    }
    const std::filesystem::path temporary = TemporaryPathFor(path);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        const int openError = errno;
        setCode(std::error_code(openError, std::generic_category()));
        SetError(error, Str("Cannot write \"", path.string(), "\": creating the temporary file \"",
                            temporary.string(), "\" failed: ", OsReason(openError)));
        return false;
    }
    auto fail = [&](const char* step, int errorNumber) {
        SetError(error,
                 Str("Cannot write \"", path.string(), "\": ", step, " failed: ", OsReason(errorNumber)));
        setCode(std::error_code(errorNumber, std::generic_category()));
        if (file.Valid()) file.Close();
        ::unlink(temporary.c_str());
        return false;
    };
    if (!WriteAll(file.Get(), bytes)) return fail("writing", errno);
    if (::fsync(file.Get()) != 0) return fail("flushing to disk", errno);
    if (file.Close() != 0) return fail("closing", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("replacing the file", errno);
#ifdef __EMSCRIPTEN__
    // In the browser the data folder lives in memory with IndexedDB behind it: the page copies it
    // there (Module.kestPersist, web/kest-paint-page.js) once the replace is done.
    EM_ASM({
        if (Module.kestPersist) Module.kestPersist();
    });
#endif

    int folderError = 0;
    if (!SyncFolder(FolderOf(path), &folderError) && notice) {
        // The new content is in place (so this is no failure), but the rename may not survive a
        // power cut; say so rather than claim a fully durable save.
        *notice = Str("Wrote \"", path.string(), "\" but syncing its folder failed (", OsReason(folderError),
                      "); the new file is in place but may not survive a power cut");
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path, std::string* error,
                                             std::error_code* code, uint64_t maxBytes) {
    auto fail = [&](int errorNumber) -> std::optional<std::vector<uint8_t>> {
        SetError(error, Str("Cannot read \"", path.string(), "\": ", OsReason(errorNumber)));
        if (code) *code = std::error_code(errorNumber, std::generic_category());
        return std::nullopt;
    };
    auto failWith = [&](FileIoError reason, const std::string& message) -> std::optional<std::vector<uint8_t>> {
        SetError(error, Str("Cannot read \"", path.string(), "\": ", message));
        if (code) *code = MakeErrorCode(reason);
        return std::nullopt;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It changes
    // nothing for the regular files that are read below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) return fail(errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return fail(errno);
    if (S_ISDIR(info.st_mode)) return fail(EISDIR);
    if (!S_ISREG(info.st_mode))
        return failWith(FileIoError::NotRegularFile, Str("it is ", DescribeFileType(info.st_mode), ", not a regular file"));
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) {
        return failWith(FileIoError::TooLarge,
                        Str("it is ", size, " bytes, more than the ", maxBytes, " bytes this file may have"));
    }
    if (ReadFileHook()) ReadFileHook()(path);

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(size));
    uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (got == 0) break;
        // The file may grow while it is read; the limit holds for what is read, too.
        if (bytes.size() + static_cast<uint64_t>(got) > maxBytes) {
            return failWith(FileIoError::TooLarge, Str("it grew past the ", maxBytes, " bytes this file may have"));
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (code) code->clear();
    return bytes;
}

void SetReadFileHookForTesting(std::function<void(const std::filesystem::path&)> hook) {
    ReadFileHook() = std::move(hook);
}

PathKind InspectPath(const std::filesystem::path& path, std::error_code* code) {
    if (code) code->clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) return PathKind::RegularFile;
        return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
    }
    const std::error_code reason(errno, std::generic_category());
    if (code) *code = reason;
    return IsMissingFileError(reason) ? PathKind::Missing : PathKind::Unknown;
}

bool IsMissingFileError(const std::error_code& code) {
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

std::filesystem::path DamagedCopyPath(const std::filesystem::path& path) {
    std::filesystem::path copy = path;
    copy += ".bad";
    return copy;
}

namespace {

std::filesystem::path NumberedCopyPath(const std::filesystem::path& path, int number) {
    std::filesystem::path copy = DamagedCopyPath(path);
    if (number > 0) copy += Str(".", number);
    return copy;
}

// NAME.bad.1 -> NAME.bad.2, NAME.bad -> NAME.bad.1, so the new copy can take NAME.bad; the oldest
// copy is replaced. A copy that cannot move is logged; the new copy then replaces NAME.bad.
void RotateDamagedCopies(const std::filesystem::path& path) {
    for (int number = kDamagedCopiesKept - 2; number >= 0; --number) {
        const std::filesystem::path from = NumberedCopyPath(path, number);
        // Only copies made here move; anything else under these names is not ours to shuffle.
        if (InspectPath(from) != PathKind::RegularFile) continue;
        const std::filesystem::path to = NumberedCopyPath(path, number + 1);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            Log::Warning(Str("Could not move the older damaged copy \"", from.string(), "\" to \"", to.string(),
                             "\": ", OsReason(errno)));
        }
    }
}

}  // namespace

bool KeepDamagedCopy(const std::filesystem::path& path, uint64_t maxCopyBytes) {
    const std::filesystem::path copy = DamagedCopyPath(path);
    std::error_code kindCode;
    switch (InspectPath(path, &kindCode)) {
        case PathKind::Missing:
            Log::Warning(Str("No damaged file to keep at \"", path.string(), "\""));
            return false;
        case PathKind::Other:
            // A link, FIFO or device is the user's, not a save the game wrote: leave it alone.
            Log::Warning(Str("\"", path.string(), "\" is not a regular file; it is left where it is and not copied"));
            return false;
        case PathKind::Unknown:
            Log::Error(Str("Could not keep the damaged file \"", path.string(), "\": ", kindCode.message()));
            return false;
        case PathKind::RegularFile:
        case PathKind::Folder: break;
    }
    RotateDamagedCopies(path);
    std::string readError;
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = ReadFile(path, &readError, nullptr, maxCopyBytes);
    } catch (const std::exception& e) {
        readError = Str("reading it failed: ", e.what());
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
    // Unreadable (no permission, I/O error) or too large to copy in memory: moving it aside needs
    // neither read access nor memory and still keeps it.
    if (::rename(path.c_str(), copy.c_str()) != 0) {
        Log::Error(Str("Could not keep the damaged file \"", path.string(), "\": ", readError,
                       "; moving it to \"", copy.string(), "\" failed: ", OsReason(errno)));
        return false;
    }
    Log::Info(Str("Moved the damaged file \"", path.string(), "\" to \"", copy.string(), "\" (", readError, ")"));
    return true;
}

namespace {

// The pid in ".NAME.tmp-PID-COUNTER-TICKS", or 0 when the name is not one of ours.
pid_t TemporaryFileOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    const size_t marker = name.rfind(".tmp-");
    if (marker == std::string::npos || marker == 0) return 0;
    size_t position = marker + 5;
    long long pid = 0;
    size_t digits = 0;
    while (position < name.size() && name[position] >= '0' && name[position] <= '9' && digits < 10) {
        pid = pid * 10 + (name[position] - '0');
        ++position;
        ++digits;
    }
    if (digits == 0 || position >= name.size() || name[position] != '-' || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
    std::error_code code;
    std::filesystem::directory_iterator it(folder, code);
    if (code) return 0;
    int removed = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(code)) {
        if (code) break;
        const std::string name = it->path().filename().string();
        const pid_t owner = TemporaryFileOwner(name);
        if (owner == 0 || (owner != ::getpid() && ProcessRuns(owner))) continue;
        if (InspectPath(it->path()) != PathKind::RegularFile) continue;
        if (::unlink(it->path().c_str()) == 0) {
            Log::Info(Str("Removed \"", it->path().string(), "\", left by a save that was interrupted"));
            ++removed;
        } else {
            Log::Warning(Str("Could not remove the leftover temporary file \"", it->path().string(), "\": ",
                             OsReason(errno)));
        }
    }
    return removed;
}

void IgnoreFileSizeLimitSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kest
