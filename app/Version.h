// The app version string, taken from the project version in the build.
#pragma once

namespace kest {
const char* AppVersion();
}
