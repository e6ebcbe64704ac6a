// The animation layer's registration list: the field layout of the clip player (Animation) and the
// Animator with its update-mode enum, and the loaders of "clips/NAME" and "animators/NAME"
// (AddAnimationLoaders in AnimJson.h). Called by the Engine's registration of the runtime types, once
// per resource store, before anything loads.
#pragma once

namespace kest {
class ResourceStore;

void RegisterAnimTypes(ResourceStore& store);
}  // namespace kest
