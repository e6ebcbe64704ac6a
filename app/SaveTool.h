// The save-file tool for developers and support: `kest-paint save dump FILE` prints a save file as
// JSON, `kest-paint save write shop|gallery JSON OUT` writes one from JSON. Answers the exit code.
#pragma once

#include "app/CommandLine.h"

namespace kest {
int RunSaveTool(const AppOptions& options);
}
