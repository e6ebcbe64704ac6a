#include "app/SaveTool.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "persistence/SaveFile.h"
#include "persistence/SaveJson.h"
#include "runtime/storage/FileIo.h"

namespace kest {
namespace {

// The JSON a support engineer edits is text of about the save file's size; four times the save
// limit leaves room for indentation without reading a runaway file.
constexpr uint64_t kMaxJsonInputBytes = 4 * KestTemplateNamespace::kMaxSaveFileBytes;

// The tool reads regular files only: a symbolic link is refused rather than followed (ReadFile itself
// refuses folders, FIFOs and devices).
bool RefusedLink(const char* tool, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return false;
    std::fprintf(stderr,
                 "kest-paint save %s: Cannot read \"%s\": it is a symbolic link, not a regular file\n", tool,
                 file.string().c_str());
    return true;
}

int Dump(const AppOptions& o) {
    if (RefusedLink("dump", o.saveInput)) return kExitFailed;
    std::string error;
    const auto bytes = ReadFile(o.saveInput, &error, nullptr, KestTemplateNamespace::kMaxSaveFileBytes);
    if (!bytes) {
        std::fprintf(stderr, "kest-paint save dump: %s\n", error.c_str());
        return kExitFailed;
    }
    const auto json = KestTemplateNamespace::DumpSaveFileAsJson(*bytes, error);
    if (!json) {
        std::fprintf(stderr, "kest-paint save dump: %s is not a readable save file: %s\n", o.saveInput.string().c_str(),
                     error.c_str());
        return kExitFailed;
    }
    std::printf("%s\n", json->c_str());
    return kExitOk;
}

int Write(const AppOptions& o) {
    if (RefusedLink("write", o.saveInput)) return kExitFailed;
    std::string error;
    const auto text = ReadFile(o.saveInput, &error, nullptr, kMaxJsonInputBytes);
    if (!text) {
        std::fprintf(stderr, "kest-paint save write: %s\n", error.c_str());
        return kExitFailed;
    }
    const nlohmann::json j = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    if (j.is_discarded()) {
        std::fprintf(stderr, "kest-paint save write: %s is not valid JSON\n", o.saveInput.string().c_str());
        return kExitFailed;
    }
    const auto bytes = KestTemplateNamespace::EncodeSaveFromJson(o.saveKind, j, error);
    if (!bytes) {
        std::fprintf(stderr, "kest-paint save write: %s: %s\n", o.saveInput.string().c_str(), error.c_str());
        return kExitFailed;
    }
    std::string notice;
    if (!WriteFileAtomic(o.saveOutput, *bytes, &error, &notice)) {
        std::fprintf(stderr, "kest-paint save write: %s\n", error.c_str());
        return kExitFailed;
    }
    if (!notice.empty()) std::fprintf(stderr, "kest-paint save write: %s\n", notice.c_str());
    return kExitOk;
}

}  // namespace

int RunSaveTool(const AppOptions& o) {
    // A tool must report, never abort: anything thrown (an allocation failure, a JSON library error)
    // becomes a message and the failure exit code.
    try {
        return o.saveDump ? Dump(o) : Write(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kest-paint save %s: %s failed: %s\n", o.saveDump ? "dump" : "write",
                     o.saveInput.string().c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "kest-paint save %s: %s failed\n", o.saveDump ? "dump" : "write",
                     o.saveInput.string().c_str());
    }
    return kExitFailed;
}

}  // namespace kest
