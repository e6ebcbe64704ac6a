// The asset layer's registration list: the Curve value type that component and asset fields may hold.
// Called by the Engine's registration of the runtime types, before the render, physics, UI, audio
// and animation lists; it only touches the store's field registry.
#pragma once

namespace kest {
class ResourceStore;

void RegisterAssetTypes(ResourceStore& store);
}  // namespace kest
