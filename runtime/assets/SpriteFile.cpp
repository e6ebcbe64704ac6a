/*
 * Loads an image as a texture with a sprite over it and teaches the field registry to read such a
 * value from a JSON string. The registered decoder checks the JSON value and path, finds the asset
 * folder through the context's store and calls Load, whose error text becomes part of the field's
 * failure message.
 */
#include "runtime/assets/SpriteFile.h"

#include <system_error>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"

namespace kest {

SpriteFile SpriteFile::Load(const std::filesystem::path& file, std::string relativePath, std::string* error) {
    // With an error_code the check does not throw; a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = Str("no image file is at '", relativePath, "'");
        return {};
    }
    // The texture loader logs its own reason; the field's message says which asset needed it.
    std::unique_ptr<Texture> loaded = Texture::LoadFromFile(file);
    if (!loaded) {
        if (error) *error = Str("'", relativePath, "' cannot be read as an image");
        return {};
    }
    SpriteFile result;
    result.texture = std::move(loaded);
    result.sprite = std::make_shared<Sprite>(*result.texture);
    result.path = std::move(relativePath);
    // Only the Ref base is assigned. Assigning to result itself would convert the Ref into a new
    // SpriteFile and replace the owning pointers and path with empty ones.
    static_cast<Ref<Sprite>&>(result) = Ref<Sprite>(result.sprite.get());
    return result;
}

void RegisterSpriteFile(FieldRegistry& registry) {
    registry.RegisterValueType<SpriteFile>("SpriteFile", [](const nlohmann::json& j, SpriteFile& out,
                                                            DecodeContext& ctx) {
        if (j.is_null()) {
            out = SpriteFile();
            return true;
        }
        if (!j.is_string()) {
            ctx.Fail("the path of an image below the asset folder, or null", j);
            return false;
        }
        const std::string path = j.get<std::string>();
        // Same rule as resource names: relative, and never above the folder.
        const auto normalized = NormalizeResourceName(path);
        if (!normalized) {
            ctx.Fail("the path of an image inside the asset folder", j);
            return false;
        }
        if (!ctx.Store()) {
            ctx.Fail("a resource store to find the asset folder from");
            return false;
        }
        const std::filesystem::path assetFolder = ctx.Store()->Folder().parent_path();
        std::string error;
        // A failed load leaves out empty, which the test below sees.
        out = SpriteFile::Load(assetFolder / *normalized, *normalized, &error);
        if (!out) {
            ctx.Fail(Str("an image file; ", error));
            return false;
        }
        return true;
    });
}

}  // namespace kest
