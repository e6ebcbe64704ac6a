// The paint game's registration list, for Runtime::RegisterTypes: its components, their enumerations,
// and the paint surface and brush. The app runs it right after the template's list (RegisterTemplateTypes),
// before scene 0 loads; tests and benchmarks that load game content run both, in that order.
#pragma once

namespace kest {
class ResourceStore;
}

void RegisterGameTypes(kest::ResourceStore& store);
