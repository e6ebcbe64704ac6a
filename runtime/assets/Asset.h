// Asset: the base of everything the resource store loads by name (object templates and the
// configuration assets). The store creates each asset once, owns it until the store goes, and sets
// its resource name; everyone else holds a pointer or Ref that the store keeps valid meanwhile.
#pragma once

#include <string>

#include "runtime/core/Object.h"

namespace kest {

class Asset : public Object {
public:
    // The name it was loaded by ("Default Gallery Config", "player/0"); empty for assets made in code.
    const std::string& ResourceName() const { return resourceName; }

private:
    friend class ResourceStore;
    std::string resourceName;
};

}  // namespace kest
