#include "runtime/assets/ResourceStore.h"

#include <fstream>
#include <unordered_set>

#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Log.h"

namespace kest {

namespace fs = std::filesystem;
using nlohmann::json;

JsonFileStatus ReadJsonFile(const fs::path& file, json& out) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return JsonFileStatus::Missing;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Log::Error(Str("File '", file.string(), "' cannot be opened"));
            RecordContentRefusal(Str("File '", file.string(), "' cannot be opened"));
            return JsonFileStatus::Failed;
        }
        out = json::parse(in);
        return JsonFileStatus::Ok;
    } catch (const json::parse_error& e) {
        // what() reads "[json.exception.parse_error.101] parse error at line L, column C: ..."; the
        // bracketed id means nothing to whoever fixes the file.
        std::string message = e.what();
        if (const size_t close = message.find("] "); message.starts_with("[json.") && close != std::string::npos)
            message = message.substr(close + 2);
        Log::Error(Str("Malformed file '", file.string(), "': invalid JSON: ", message));
        RecordContentRefusal(Str("Malformed file '", file.string(), "': invalid JSON: ", message));
    } catch (const std::exception& e) {
        Log::Error(Str("File '", file.string(), "' cannot be read: ", e.what()));
        RecordContentRefusal(Str("File '", file.string(), "' cannot be read: ", e.what()));
    }
    return JsonFileStatus::Failed;
}

// Rebuilds the name part by part so that different spellings share one key: "player//./0" and
// "player/0/" both give "player/0". A ".." part is refused even in "a/../b", which would stay
// inside the folder, and "." alone leaves nothing and gives nullopt.
std::optional<std::string> NormalizeResourceName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path path{std::string(name)};
    // On Windows "/x" has a root directory and "C:x" a root name although neither is absolute, so
    // is_absolute alone would let them through.
    if (path.is_absolute() || path.has_root_directory() || path.has_root_name()) return std::nullopt;
    std::string out;
    for (const auto& part : path) {
        const std::string s = part.string();
        if (s == "..") return std::nullopt;
        if (s.empty() || s == ".") continue;
        if (!out.empty()) out += '/';
        out += s;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

ResourceStore::ResourceStore(fs::path f) : folder(std::move(f)) {
    if (!FolderExists()) Log::Error(Str("Resource folder '", folder.string(), "' does not exist"));
}

ResourceStore::~ResourceStore() = default;

bool ResourceStore::FolderExists() const {
    std::error_code ec;
    return fs::is_directory(folder, ec);
}

fs::path ResourceStore::FileOf(std::string_view name) const {
    const auto normalized = NormalizeResourceName(name);
    if (!normalized) {
        Log::Error(Str("Resource name '", name, "' is refused: it must name a file inside the resource folder"));
        return {};
    }
    return AssetFile(fs::path(folder.filename()) / (*normalized + ".json"));
}

fs::path ResourceStore::AssetFile(const fs::path& relative) const {
    if (!gameFolder.empty()) {
        std::error_code ec;
        fs::path own = gameFolder / relative;
        if (fs::exists(own, ec)) return own;
    }
    return AssetFolder() / relative;
}

bool ResourceStore::Exists(std::string_view name) const {
    const auto normalized = NormalizeResourceName(name);
    if (!normalized) return false;
    if (loaded.contains(*normalized)) return true;
    std::error_code ec;
    return fs::is_regular_file(FileOf(*normalized), ec);
}

void ResourceStore::AddLoader(std::string prefix, FileLoader loader) {
    loaders.emplace_back(std::move(prefix), std::move(loader));
}

namespace {

void CollectResourceNames(const nlohmann::json& value, std::vector<std::string>& out) {
    if (value.is_object()) {
        if (value.size() == 1 && value.contains("resource") && value["resource"].is_string()) {
            out.push_back(value["resource"].get<std::string>());
            return;
        }
        for (const auto& item : value) CollectResourceNames(item, out);
    } else if (value.is_array()) {
        for (const auto& item : value) CollectResourceNames(item, out);
    }
}

}  // namespace

std::vector<std::string> ResourceStore::LoadOrder(std::string_view root) const {
    std::vector<std::string> order;
    std::unordered_set<std::string> seen;
    // Depth first, each name written after everything below it (an explicit stack: no recursion
    // depth limit on a long chain of references).
    struct Visit {
        std::string name;
        std::vector<std::string> refs;
        size_t next = 0;
    };
    std::vector<Visit> stack;
    const auto enter = [&](std::string_view name) {
        const auto normalized = NormalizeResourceName(name);
        if (!normalized || !seen.insert(*normalized).second) return;
        Visit v{*normalized, {}, 0};
        const fs::path file = folder / (*normalized + ".json");
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
            if (doc.is_discarded()) return;
            CollectResourceNames(doc, v.refs);
        }
        stack.push_back(std::move(v));
    };
    enter(root);
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next < top.refs.size()) {
            const std::string ref = top.refs[top.next++];
            enter(ref);
            continue;
        }
        order.push_back(std::move(top.name));
        stack.pop_back();
    }
    return order;
}

Asset* ResourceStore::LoadAsset(std::string_view name) {
    const auto normalized = NormalizeResourceName(name);
    if (!normalized) {
        Log::Error(Str("Resource name '", name, "' is refused: it must name a file inside the resource folder"));
        return nullptr;
    }
    if (auto it = loaded.find(*normalized); it != loaded.end()) return it->second.get();
    if (loading.count(*normalized)) {
        Log::Error(Str("Resource '", *normalized, "' refers back to itself through the resources it uses"));
        return nullptr;
    }
    std::unique_ptr<Asset> asset;
    const fs::path jsonFile = FileOf(*normalized);
    std::error_code ec;
    const FileLoader* loader = nullptr;
    for (const auto& [prefix, fn] : loaders)
        if (normalized->starts_with(prefix)) loader = &fn;
    if (loader && !fs::exists(jsonFile, ec)) {
        loading.insert(*normalized);
        asset = (*loader)(*this, *normalized);
        loading.erase(*normalized);
    } else {
        asset = Read(*normalized, jsonFile);
    }
    if (!asset) return nullptr;
    asset->resourceName = *normalized;
    Asset* raw = asset.get();
    loaded.emplace(*normalized, std::move(asset));
    return raw;
}

std::unique_ptr<Asset> ResourceStore::Read(const std::string& name, const fs::path& file) {
    json doc;
    const JsonFileStatus status = ReadJsonFile(file, doc);
    if (status == JsonFileStatus::Failed || (status == JsonFileStatus::Missing && !editor)) return nullptr;
    if (editor) {
        if (status == JsonFileStatus::Missing) doc = nullptr;
        editor(name, doc);
        if (doc.is_null()) return nullptr;
    }
    loading.insert(name);
    DecodeContext ctx(registry, this, file.string());
    auto asset = ReadTyped(doc, ctx, name);
    loading.erase(name);
    if (ctx.Failed()) return nullptr;
    return asset;
}

std::unique_ptr<Asset> ResourceStore::ReadTyped(const json& doc, DecodeContext& ctx, const std::string& name) {
    if (!doc.is_object() || !doc.contains("type")) {
        ctx.Fail("a resource {\"type\": \"TypeName\", ...}", doc);
        return nullptr;
    }
    const json& type = doc["type"];
    if (type.is_string() && type.get<std::string>() == "ObjectTemplate") {
        for (const auto& [key, value] : doc.items())
            if (key != "type" && key != "root") {
                PathScope at(ctx, key);
                ctx.Fail(Str("only the keys type and root in an object template; '", key, "' is not one"));
            }
        if (!doc.contains("root")) {
            ctx.Fail("an object template {\"type\": \"ObjectTemplate\", \"root\": {...}}", doc);
            return nullptr;
        }
        auto tpl = std::make_unique<ObjectTemplate>();
        PathScope at(ctx, "root");
        // An unnamed root takes the last part of the resource name: "player/0" makes "0".
        const size_t slash = name.rfind('/');
        tpl->tree.CompileRoot(doc["root"], ctx, slash == std::string::npos ? name : name.substr(slash + 1));
        return tpl;
    }

    // One test covers three mistakes: a "type" that is not a string, a name the registry does not
    // have, and a registered name of another kind, such as the component "Camera".
    const TypeInfo* info = type.is_string() ? registry.Find(type.get<std::string>()) : nullptr;
    if (!info || info->kind != TypeKind::Asset) {
        PathScope at(ctx, "type");
        ctx.Fail("ObjectTemplate or the name of a registered asset type", type);
        return nullptr;
    }
    if (!info->makeAsset) {
        PathScope at(ctx, "type");
        ctx.Fail(Str("an asset type that can be created; ", info->name, " is abstract"));
        return nullptr;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "type" && key != "fields") {
            PathScope at(ctx, key);
            ctx.Fail(Str("only the keys type and fields in a ", info->name, "; '", key, "' is not one"));
        }
    auto asset = info->makeAsset();
    if (doc.contains("fields")) {
        std::vector<FieldApply> fields;
        PathScope at(ctx, "fields");
        // Decoding only fills a list; the values reach the asset in the loop below, once all
        // fields have decoded. Without a "fields" key the asset stays as makeAsset left it.
        if (!DecodeObjectFields(*info, doc["fields"], ctx, fields)) return nullptr;
        const Resolver none;  // assets hold no tree: only resource references, fixed while decoding
        for (const auto& apply : fields) apply(*asset, none);
    }
    return asset;
}

}  // namespace kest
