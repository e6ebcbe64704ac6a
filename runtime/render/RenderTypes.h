// The render layer's registration list: the field layout of cameras, mesh renderers, lines, trails and
// particle effects with their enums, and the loaders of "textures/NAME" (assets/textures/NAME.png),
// "sprites/NAME" (a whole-texture sprite of the same PNG) and "materials/NAME". Called by the Engine's
// registration of the runtime types, once per resource store, before anything loads.
#pragma once

namespace kest {
class ResourceStore;

void RegisterRenderTypes(ResourceStore& store);
}  // namespace kest
