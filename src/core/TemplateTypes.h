// The template's registration list: every template component and configuration asset type that
// asset files may name, and the hooks the kit needs from the asset layer. KestTemplate::Initialize
// runs it on the runtime's resource store (once) before the root is loaded.
#pragma once

namespace kest {
class ResourceStore;
}

void RegisterTemplateTypes(kest::ResourceStore& store);
