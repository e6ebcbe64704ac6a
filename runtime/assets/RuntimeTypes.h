// The runtime's own registration list: the field layout of every runtime component and asset type
// that asset files may name, the curve value type, and the loaders that turn non-JSON files into
// resources ("textures/NAME" from assets/textures/NAME.png, "sprites/NAME" as a whole-texture sprite
// of the same PNG, "sounds/NAME" from assets/sounds/NAME.wav). The Runtime runs it on its resource
// store before the first load; the template's and the game's lists run after it.
#pragma once

namespace kest {
class ResourceStore;
class FieldRegistry;

void RegisterRuntimeTypes(ResourceStore& store);
}  // namespace kest
