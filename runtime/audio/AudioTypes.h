// The audio layer's registration list: the field layout of sound sources and the listener, the
// roll-off enum, and the loader of "sounds/NAME" (assets/sounds/NAME.wav). Called by the Engine's
// registration of the runtime types, once per resource store, before anything loads.
#pragma once

namespace kest {
class ResourceStore;

void RegisterAudioTypes(ResourceStore& store);
}  // namespace kest
