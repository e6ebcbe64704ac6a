#include "runtime/render/MaterialFile.h"

#include "runtime/assets/ResourceStore.h"

namespace kest {
namespace {

bool ReadTextures(const nlohmann::json& j, ResourceStore& store, DecodeContext& ctx, Material& out) {
    if (!j.is_object()) {
        ctx.Fail("an object of texture slots and resource names", j);
        return false;
    }
    for (const auto& [slot, value] : j.items()) {
        ctx.Push(slot);
        if (!value.is_string()) {
            ctx.Fail("the name of a texture resource", value);
        } else if (Texture* texture = store.Load<Texture>(value.get<std::string>())) {
            out.SetTexture(slot, texture);
        } else {
            // A texture that does not load counts as a fault like a value of the wrong type, and
            // the whole material is refused.
            ctx.Fail("the name of a texture resource", value);
        }
        ctx.Pop();
    }
    // Failed covers the whole context, so false may stem from an earlier key. LoadMaterialFile
    // ignores this result and asks the context at the end.
    return !ctx.Failed();
}

template <typename V, typename Set>
bool ReadNamed(const nlohmann::json& j, DecodeContext& ctx, const char* what, Set set) {
    if (!j.is_object()) {
        ctx.Fail(what, j);
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        ctx.Push(key);
        V v{};
        // `set` runs only for a value that was read, so a bad entry leaves no default behind.
        if (detail::ReadPlain(value, ctx, v)) set(key, v);
        ctx.Pop();
    }
    return !ctx.Failed();
}

}  // namespace

std::unique_ptr<Asset> LoadMaterialFile(ResourceStore& store, const std::string& name) {
    const auto file = store.AssetFile(name + ".json");
    nlohmann::json doc;
    if (ReadJsonFile(file, doc) != JsonFileStatus::Ok) return nullptr;
    DecodeContext ctx(store.Registry(), &store, file.string());
    if (!doc.is_object()) {
        ctx.Fail("an object describing a material", doc);
        return nullptr;
    }
    auto material = std::make_unique<Material>();
    material->SetName(name.substr(name.find('/') + 1));
    for (const auto& [key, value] : doc.items()) {
        ctx.Push(key);
        if (key == "shader") {
            if (value.is_string())
                material->SetShaderName(value.get<std::string>());
            else
                ctx.Fail("the name of a shader", value);
        } else if (key == "color") {
            detail::ReadPlain(value, ctx, material->color);
        } else if (key == "textures") {
            ReadTextures(value, store, ctx, *material);
        } else if (key == "floats") {
            ReadNamed<float>(value, ctx, "an object of float properties",
                             [&](const std::string& k, float v) { material->SetFloat(k, v); });
        } else if (key == "colors") {
            ReadNamed<Color>(value, ctx, "an object of colour properties",
                             [&](const std::string& k, Color v) { material->SetColor(k, v); });
        } else {
            ctx.Fail("one of the keys shader, color, textures, floats, colors", key);
        }
        ctx.Pop();
    }
    if (ctx.Failed()) return nullptr;
    return material;
}

}  // namespace kest
