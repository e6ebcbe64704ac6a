// The paint game's registration list, for Runtime::RegisterTypes: its components, their enumerations,
// and the paint surface and brush. RegisterTemplateTypes runs it, so every template file can name them.
#pragma once

namespace kest {
class ResourceStore;
}

void RegisterGameTypes(kest::ResourceStore& store);
