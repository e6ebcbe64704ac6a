#include "persistence/SaveFile.h"

#include <set>
#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"

namespace KestTemplateNamespace {
namespace {

// Save files whose original could neither be loaded nor kept as a damaged copy in this run. A save
// over one of them would replace the player's progress with the fresh record, so saves skip them
// until an explicit reset deletes the file.
std::set<std::filesystem::path>& UnreplaceableFiles() {
    static std::set<std::filesystem::path> files;
    return files;
}

void ProtectFromSaves(const std::filesystem::path& path) { UnreplaceableFiles().insert(path); }

uint64_t failedSaves = 0;

}  // namespace

void ReportDamagedSaveFile(const std::filesystem::path& path, std::string_view what, std::string_view reason) {
    kest::Log::Error(kest::Str("Could not load the ", what, " from \"", path.string(), "\": ", reason,
                               "; starting from a fresh record"));
    // Kept before anything can overwrite it: the next save replaces the original.
    if (kest::KeepDamagedCopy(path, kMaxSaveFileBytes)) return;
    if (kest::InspectPath(path) == kest::PathKind::Missing) return;
    kest::Log::Error(kest::Str("The ", what, " file \"", path.string(),
                               "\" could not be kept, so this run will not save over it"));
    ProtectFromSaves(path);
}

std::optional<std::vector<uint8_t>> ReadSaveFile(const std::filesystem::path& path, std::string_view what,
                                                 bool& missing) {
    std::string error;
    std::error_code code;
    auto bytes = kest::ReadFile(path, &error, &code, kMaxSaveFileBytes);
    missing = !bytes && kest::IsMissingFileError(code);
    if (bytes || missing) return bytes;

    std::error_code inspectCode;
    const kest::PathKind kind = kest::InspectPath(path, &inspectCode);
    if (kind == kest::PathKind::Unknown) {
        // An unsearchable folder hides whether there is a file at all: neither a first start nor a
        // damaged file can be claimed.
        kest::Log::Error(kest::Str("Could not load the ", what, ": cannot tell whether \"", path.string(),
                                   "\" exists (", inspectCode.message(),
                                   "); starting from a fresh record, and this run will not save over it"));
        ProtectFromSaves(path);
    } else if (code == kest::MakeErrorCode(kest::FileIoError::NotRegularFile) || kind == kest::PathKind::Other) {
        kest::Log::Error(kest::Str("Could not load the ", what, ": ", error,
                                   "; it is left as it is and this run starts from a fresh record"));
    } else {
        ReportDamagedSaveFile(path, what, error);
    }
    return std::nullopt;
}

bool StoreSaveFile(const std::filesystem::path& path, std::string_view what, std::span<const uint8_t> bytes) {
    if (UnreplaceableFiles().contains(path)) {
        kest::Log::Error(kest::Str("Not saving the ", what, " over \"", path.string(),
                                   "\": the file there could not be loaded or kept, so it is left as it was"));
        ++failedSaves;
        return false;
    }
    std::string error;
    std::string notice;
    std::error_code code;
    if (kest::WriteFileAtomic(path, bytes, &error, &notice, &code)) {
        if (!notice.empty()) kest::Log::Warning(kest::Str("Saved the ", what, ", but: ", notice));
        return true;
    }
    // Say what is on disk now, which depends on what was there before.
    std::string outcome;
    if (code != kest::MakeErrorCode(kest::FileIoError::NotReplaceable)) {
        const kest::PathKind kind = kest::InspectPath(path);
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        const kest::PathKind folderKind = kest::InspectPath(folder);
        if (kind == kest::PathKind::Missing &&
            (folderKind == kest::PathKind::Folder || folderKind == kest::PathKind::Missing)) {
            outcome = "; there was no earlier save file, so none is on disk";
        } else if (kind == kest::PathKind::RegularFile ||
                   (kind == kest::PathKind::Missing && folderKind == kest::PathKind::RegularFile)) {
            // Whatever was there (also in a folder that was moved or replaced by a file) is left untouched.
            outcome = "; the previous file is kept";
        } else if (kind == kest::PathKind::Folder) {
            outcome = "; a folder is in the save file's place and is left as it is";
        } else if (kind == kest::PathKind::Unknown) {
            outcome = "; whether an earlier save file is there cannot be seen, and nothing was changed";
        }
    }
    kest::Log::Error(kest::Str("Could not save the ", what, ": ", error, outcome));
    ++failedSaves;
    return false;
}

uint64_t FailedSaveCount() {
    return failedSaves;
}

bool DeleteSaveFile(const std::filesystem::path& path, std::string_view what) {
    std::error_code code;
    std::filesystem::remove(path, code);
    if (!code) {
        UnreplaceableFiles().erase(path);
        return true;
    }
    kest::Log::Error(kest::Str("Could not delete the ", what, " file \"", path.string(), "\": ", code.message()));
    return false;
}

}  // namespace KestTemplateNamespace
