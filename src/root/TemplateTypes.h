// The template's registration list: every template component (the modules, the level flow
// controller, the kit) and configuration asset type that asset files may name, and the hooks the kit
// needs from the asset layer. KestTemplate::Initialize runs it on the runtime's resource store (once)
// before the root is loaded. A game built on the template runs its own list after this one (the app
// does, before scene 0 loads); the template never names a game type.
#pragma once

namespace kest {
class ResourceStore;
}

void RegisterTemplateTypes(kest::ResourceStore& store);
