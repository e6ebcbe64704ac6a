// Material files: materials authored as JSON under assets/materials/, loaded through the resource
// store by the name "materials/NAME" (assets/materials/NAME.json), like textures and sounds:
//   {"shader": "PaintSurface", "color": [1, 1, 1, 1],
//    "textures": {"_MainTex": "textures/brush"}, "floats": {"_Smoothness": 0.2},
//    "colors": {"_Tint": [1, 0.5, 0]}}
// Every key is optional (shader "Unlit", colour white). Textures are other resources by name, loaded
// through the same store. A malformed file is logged with the file, the JSON path and what was
// expected, and answers none. RegisterRenderTypes installs the loader.
#pragma once

#include <memory>
#include <string>

#include "runtime/render/Material.h"

namespace kest {

class ResourceStore;

// The loader for ResourceStore::AddLoader("materials/", ...): null when the file is missing (silently)
// or malformed (logged).
std::unique_ptr<Asset> LoadMaterialFile(ResourceStore& store, const std::string& name);

}  // namespace kest
