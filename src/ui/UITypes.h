// The UI module's registration list: the field layout of the UI module, its elements and widgets,
// the celebration particle group (the loaders of animation clips and animator controllers come with
// the engine's own types). Run it once on the resource store before the UI templates are loaded:
//     engine.RegisterTypes(&RegisterUITypes);
#pragma once

namespace kest {
class ResourceStore;
}

void RegisterUITypes(kest::ResourceStore& store);
