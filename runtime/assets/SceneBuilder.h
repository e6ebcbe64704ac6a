// The scene builder: reads assets/scenes/NAME.json and builds the scene's objects. The Engine installs
// it over its own resource store; a test with a bare Runtime may install it with
// rt.SetSceneBuilder(MakeSceneBuilder(store)), the store outliving the Runtime's use.
//
// Scene file: {"objects": [object entry, ...]} with the entries of ObjectTree.h (each may be a nested
// template). References name paths from a top-level object ("Level/Spawns/P1") and may cross between
// top-level objects. Every object is created under construction first; construction is then finished
// top-level object by top-level object, in file order, so Awake runs once the whole scene exists.
// A missing or malformed file builds nothing, logs the error and answers false.
#pragma once

#include <filesystem>

#include "runtime/core/Runtime.h"

namespace kest {

class ResourceStore;

bool BuildSceneFromFile(ResourceStore& store, Runtime& runtime, const std::filesystem::path& file);
SceneBuilder MakeSceneBuilder(ResourceStore& store);

}  // namespace kest
