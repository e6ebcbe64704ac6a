/*
 * Builds a scene in two stages. The JSON document is first checked and its object list compiled
 * into an ObjectTree, with every problem recorded in one DecodeContext; only when that context
 * holds no failure is the tree built into the Runtime.
 */
#include "runtime/assets/SceneBuilder.h"

#include <nlohmann/json.hpp>

#include "runtime/assets/ObjectTree.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"

namespace kest {

bool BuildSceneFromFile(ResourceStore& store, Runtime& runtime, const std::filesystem::path& file) {
    const std::string fileName = file.string();
    nlohmann::json doc;
    switch (ReadJsonFile(file, doc)) {
        case JsonFileStatus::Ok: break;
        case JsonFileStatus::Missing: Log::Error(Str("Scene file '", fileName, "' is missing")); return false;
        case JsonFileStatus::Failed: return false;
    }
    DecodeContext ctx(store.Registry(), &store, fileName);
    if (!doc.is_object() || !doc.contains("objects")) {
        ctx.Fail("a scene {\"objects\": [...]}", doc);
        return false;
    }
    // A stray key does not end the load here: the loop goes on and the objects are still compiled,
    // so one attempt can report several mistakes before Failed() ends it.
    for (const auto& [key, value] : doc.items()) {
        if (key == "objects" || key == "type") continue;
        PathScope at(ctx, key);
        ctx.Fail(Str("only the keys objects and type in a scene; '", key, "' is not one"));
    }
    ObjectTree tree;
    {
        PathScope at(ctx, "objects");
        tree.CompileList(doc["objects"], ctx);
    }
    if (ctx.Failed()) return false;
    tree.Build(runtime, {});
    return true;
}

SceneBuilder MakeSceneBuilder(ResourceStore& store) {
    // The store is captured by reference and the Scene argument goes unused.
    return [&store](Runtime& runtime, const std::filesystem::path& file, Scene&) {
        return BuildSceneFromFile(store, runtime, file);
    };
}

}  // namespace kest
