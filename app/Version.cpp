/*
 * Wraps the build's KEST_VERSION macro in a function, so callers need no macro.
 */
#include "app/Version.h"

namespace kest {
const char* AppVersion() { return KEST_VERSION; }
}  // namespace kest
