// The UI module's registration list: the field layout of the UI module, its elements and widgets,
// the celebration particle group, and the loaders of animation clips and
// animator controllers. Run it once on the resource store before the UI templates are loaded:
//     runtime.RegisterTypes(&RegisterUITypes);
#pragma once

namespace kest {
class ResourceStore;
}

void RegisterUITypes(kest::ResourceStore& store);
