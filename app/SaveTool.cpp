#include "app/SaveTool.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "persistence/SaveJson.h"
#include "runtime/storage/FileIo.h"

namespace kest {
namespace {
int Dump(const AppOptions& o) {
    std::string error;
    const auto bytes = ReadFile(o.saveInput, &error);
    if (!bytes) {
        std::fprintf(stderr, "kest-paint save dump: cannot read %s: %s\n", o.saveInput.string().c_str(), error.c_str());
        return 1;
    }
    const auto json = KestTemplateNamespace::DumpSaveFileAsJson(*bytes, error);
    if (!json) {
        std::fprintf(stderr, "kest-paint save dump: %s is not a readable save file: %s\n", o.saveInput.string().c_str(),
                     error.c_str());
        return 1;
    }
    std::printf("%s\n", json->c_str());
    return 0;
}

int Write(const AppOptions& o) {
    std::ifstream in(o.saveInput);
    if (!in) {
        std::fprintf(stderr, "kest-paint save write: cannot open %s\n", o.saveInput.string().c_str());
        return 1;
    }
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        std::fprintf(stderr, "kest-paint save write: %s is not valid JSON\n", o.saveInput.string().c_str());
        return 1;
    }
    std::string error;
    const auto bytes = KestTemplateNamespace::EncodeSaveFromJson(o.saveKind, j, error);
    if (!bytes) {
        std::fprintf(stderr, "kest-paint save write: %s: %s\n", o.saveInput.string().c_str(), error.c_str());
        return 1;
    }
    if (!WriteFileAtomic(o.saveOutput, *bytes, &error)) {
        std::fprintf(stderr, "kest-paint save write: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

int RunSaveTool(const AppOptions& o) { return o.saveDump ? Dump(o) : Write(o); }

}  // namespace kest
