// ResourceStore: loads the resources under one folder (assets/resources, and a game's own
// assets/games/NAME/resources before it: MountGameFolder) by name, without the ".json"
// extension: "level-3", "player/0", "Default Gallery Config". Names may hold spaces and slashes; a
// name that leaves the folder ("../x", "/etc/x") is refused with a logged error.
//
// Ownership and lifetime: the store owns every resource it loaded until it is destroyed (the Runtime's
// owner keeps one for the whole run); loading the same name again answers the same object. It also
// owns the FieldRegistry its files are read with: run the registration lists on Registry() before the
// first load.
//
// Resource files name their type:
//   {"type": "ObjectTemplate", "root": {...}}                 an object template (ObjectTemplate.h)
//   {"type": "GalleryConfiguration", "fields": {...}}         a registered asset type and its fields
// A missing file answers none silently (callers decide whether that matters); a malformed one answers
// none and logs file, JSON path and what was expected. Load<T> also answers none, silently, when the
// resource is of another type. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "runtime/assets/Asset.h"
#include "runtime/assets/FieldRegistry.h"

namespace kest {

class ResourceStore {
public:
    // A folder that does not exist is logged; every load then answers none.
    explicit ResourceStore(std::filesystem::path folder);
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    FieldRegistry& Registry() { return registry; }
    const FieldRegistry& Registry() const { return registry; }
    const std::filesystem::path& Folder() const { return folder; }
    bool FolderExists() const;

    // The resource of any type, or nullptr.
    Asset* LoadAsset(std::string_view name);
    // The resource when it is a T, else nullptr.
    template <typename T>
    T* Load(std::string_view name) {
        return dynamic_cast<T*>(LoadAsset(name));
    }
    // True when the name is loaded or its JSON file exists, without reading the file (a check of
    // authored content that must not build whole objects); false, silently, for a name that leaves
    // the folder. Resources served by a FileLoader are not seen unless loaded.
    bool Exists(std::string_view name) const;
    // The file a valid name maps to; empty (logged) for a name that leaves the folder.
    std::filesystem::path FileOf(std::string_view name) const;
    size_t LoadedCount() const { return loaded.size(); }
    // `name` and the resources it refers to with {"resource": ...}, directly or through others, each
    // after the ones it refers to and `name` last: loading them one at a time in this order builds
    // each from parts already loaded, so a host can spread a large load over several frames. Reads
    // only the JSON files (a name without one, served by a FileLoader, has no references); names that
    // cannot be read or are refused are left out, and their load later says why.
    std::vector<std::string> LoadOrder(std::string_view name) const;

    // Resources that are not JSON files: a name starting with `prefix` and without a JSON file is
    // handed to the loader, which reads whatever file it maps the name to (textures from PNG, sounds
    // from WAV) and answers the asset or nullptr after logging what was wrong.
    using FileLoader = std::function<std::unique_ptr<Asset>(ResourceStore& store, const std::string& name)>;
    void AddLoader(std::string prefix, FileLoader loader);
    // The asset folder above the resource folder, where the non-JSON files live.
    std::filesystem::path AssetFolder() const { return folder.parent_path(); }
    // A game's own asset folder (assets/games/NAME: resources/, materials/, textures/, ... laid out as
    // the shared one), searched before the shared folder for every name, so a game's files need no
    // place among the template's. Set before the first load; empty: none.
    void MountGameFolder(std::filesystem::path assetFolder) { gameFolder = std::move(assetFolder); }
    const std::filesystem::path& GameFolder() const { return gameFolder; }
    // The file at `relative` (such as "materials/x.json") in the game's folder when it is there, else
    // in the shared asset folder (whether or not it exists there). Loaders of non-JSON files read
    // through it.
    std::filesystem::path AssetFile(const std::filesystem::path& relative) const;

    // Content changed for one run without touching the files (a game's overrides for the balance
    // simulator): called with each JSON resource's name and document after it is read and before it
    // is decoded, and with a null document for a name that has no file (the editor may fill it in, to
    // serve a resource made from others). Set it before the first load of the names it changes.
    using DocumentEditor = std::function<void(const std::string& name, nlohmann::json& doc)>;
    void SetDocumentEditor(DocumentEditor edit) { editor = std::move(edit); }

private:
    std::unique_ptr<Asset> Read(const std::string& name, const std::filesystem::path& file);
    std::unique_ptr<Asset> ReadTyped(const nlohmann::json& doc, DecodeContext& ctx, const std::string& name);

    std::filesystem::path folder;
    std::filesystem::path gameFolder;
    FieldRegistry registry;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> loaded;
    std::vector<std::pair<std::string, FileLoader>> loaders;
    DocumentEditor editor;
    std::set<std::string, std::less<>> loading;  // names being read now: a nested reference back is a cycle
};

enum class JsonFileStatus { Ok, Missing, Failed };
// Reads and parses a JSON file; a missing file answers Missing without a message, an unreadable or
// invalid one answers Failed after logging the file and, for invalid JSON, the line and column.
JsonFileStatus ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out);

// The name as the store keys it (slashes, no "." segments), or nullopt for a name that is empty,
// absolute or climbs out with "..".
std::optional<std::string> NormalizeResourceName(std::string_view name);

}  // namespace kest
