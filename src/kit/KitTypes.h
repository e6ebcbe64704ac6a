// The kit's registrations with the asset layer: every kit component, record, enumeration, channel
// asset and bindable operation, so object templates can place and configure them. Run once, from the
// template's type registration, before anything loads.
#pragma once

namespace kest {
class FieldRegistry;
}

void RegisterKitTypes(kest::FieldRegistry& r);
