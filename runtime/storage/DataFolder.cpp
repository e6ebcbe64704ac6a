/*
 * Picks the app's data folder from an explicit path, the environment or the user database, then
 * proves it usable by writing to it. Choosing touches no disk folder; creation happens only in
 * EnsureDataFolder, which also accepts the empty path a failed choice returns and reports it as an
 * error.
 */
#include "runtime/storage/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"

namespace kest {
namespace {

// An unset variable and an empty one mean the same: no value.
const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::filesystem::path HomeFolder() {
    if (const char* home = NonEmptyVariable("HOME")) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 with found left null, so both are checked. The
    // strings of found live in buffer; the returned path copies them before it goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path ResolveDataFolder(const std::filesystem::path& explicitFolder) {
    if (!explicitFolder.empty()) return explicitFolder;
    // getenv needs a terminated string, which a string_view does not promise. The result points
    // into the environment, so it outlives the temporary.
    if (const char* fromVariable = NonEmptyVariable(std::string(kDataFolderVariable).c_str()))
        return fromVariable;
    if (const char* dataHome = NonEmptyVariable("XDG_DATA_HOME")) {
        std::filesystem::path base(dataHome);
        if (base.is_absolute()) return base / kDataFolderName;
        Log::Warning(Str("Ignoring XDG_DATA_HOME \"", dataHome, "\": it is not an absolute path"));
    }
    std::filesystem::path home = HomeFolder();
    if (home.empty()) {
        Log::Error(Str("Cannot choose a data folder: HOME is not set and the user has no home folder; set ",
                       kDataFolderVariable, " or pass --data-dir"));
        return {};
    }
    return home / ".local" / "share" / kDataFolderName;
}

bool EnsureDataFolder(const std::filesystem::path& folder, std::string* error) {
    auto fail = [&](const std::string& reason) {
        std::string message = Str("Data folder \"", folder.string(), "\" is unusable: ", reason);
        Log::Error(message);
        // Moved only after logging, which still needs the text.
        if (error) *error = std::move(message);
        return false;
    };
    if (folder.empty()) return fail("no folder was chosen");
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) return fail(code.message());
    if (!std::filesystem::is_directory(folder, code)) return fail("it is not a folder");

    // Permission bits do not tell the whole story (a read-only mount, root ignoring modes), so
    // prove the folder writable the way the saves will use it.
    const std::filesystem::path probe = folder / ".write-check";
    std::string writeError;
    static constexpr uint8_t probeBytes[] = {'o', 'k'};
    if (!WriteFileAtomic(probe, probeBytes, &writeError)) return fail(writeError);
    // A failed removal is ignored: the next check replaces a leftover probe.
    std::filesystem::remove(probe, code);
    return true;
}

}  // namespace kest
