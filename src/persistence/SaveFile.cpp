#include "persistence/SaveFile.h"

#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"

namespace KestTemplateNamespace {

void ReportDamagedSaveFile(const std::filesystem::path& path, std::string_view what, std::string_view reason) {
    kest::Log::Error(kest::Str("Could not load the ", what, " from \"", path.string(), "\": ", reason,
                               "; starting from a fresh record"));
    // Kept before anything can overwrite it: the next save replaces the original.
    kest::KeepDamagedCopy(path);
}

std::optional<std::vector<uint8_t>> ReadSaveFile(const std::filesystem::path& path, std::string_view what,
                                                 bool& missing) {
    std::string error;
    std::error_code code;
    auto bytes = kest::ReadFile(path, &error, &code);
    missing = !bytes && kest::IsMissingFileError(code);
    if (!bytes && !missing) ReportDamagedSaveFile(path, what, error);
    return bytes;
}

bool StoreSaveFile(const std::filesystem::path& path, std::string_view what, std::span<const uint8_t> bytes) {
    std::string error;
    if (kest::WriteFileAtomic(path, bytes, &error)) return true;
    kest::Log::Error(kest::Str("Could not save the ", what, ": ", error, "; the previous file is kept"));
    return false;
}

bool DeleteSaveFile(const std::filesystem::path& path, std::string_view what) {
    std::error_code code;
    std::filesystem::remove(path, code);
    if (!code) return true;
    kest::Log::Error(kest::Str("Could not delete the ", what, " file \"", path.string(), "\": ", code.message()));
    return false;
}

}  // namespace KestTemplateNamespace
