// SpriteFile: a sprite that a configuration asset reads from an image file of the asset folder, for
// the icon fields of authored data: "m_Icon": "textures/icons/blob-red.png" (a path below assets/,
// the folder that holds resources/). It is a Ref<Sprite> to everyone who reads it, so menus pass it
// to an image as they would any sprite; a sprite made in code can be assigned to it as well.
//
// Lifetime: a sprite read from a file is owned by the SpriteFile values that hold it (shared among
// copies), so it lives exactly as long as the asset whose field holds it. Files are read when the
// asset is loaded; a missing or unreadable image, or a path that leaves the asset folder, fails the
// load with the file, the JSON path and the reason, as every malformed field does.
// Register the type once per registry with RegisterSpriteFile, before loading anything that uses it.
#pragma once

#include <memory>
#include <string>

#include "runtime/core/Object.h"
#include "runtime/render/Texture.h"

namespace kest {

class FieldRegistry;

class SpriteFile : public Ref<Sprite> {
public:
    SpriteFile() = default;
    SpriteFile(std::nullptr_t) {}
    // A sprite owned elsewhere (made in code).
    SpriteFile(Ref<Sprite> sprite) : Ref<Sprite>(sprite) {}
    SpriteFile(Sprite* sprite) : Ref<Sprite>(sprite) {}

    // Reads `file` as a whole-texture sprite; empty (with `error` set) when it cannot be read.
    static SpriteFile Load(const std::filesystem::path& file, std::string relativePath, std::string* error);

    // The path it was read from, relative to the asset folder; empty for a sprite made in code.
    const std::string& Path() const { return path; }

private:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    std::string path;
};

// Registers SpriteFile as the value type "SpriteFile": a JSON string with the image's path below the
// asset folder (the parent of the store's resources/ folder), or null for no sprite.
void RegisterSpriteFile(FieldRegistry& registry);

}  // namespace kest
