// The UI layer's registration list: the field layout of the runtime's widgets (rectangles, canvases,
// canvas groups, masks, images, text, buttons, scroll views, grid layouts) and their enums and
// records. Called by the Engine's registration of the runtime types, once per resource store. (The
// template's own UI list is RegisterUITypes in src/ui/UITypes.h and runs after this one.)
#pragma once

namespace kest {
class ResourceStore;

void RegisterUiWidgetTypes(ResourceStore& store);
}  // namespace kest
