#include "app/SaveTool.h"

#include <cstdio>

namespace kest {
int RunSaveTool(const AppOptions&) {
    std::fprintf(stderr, "kest-paint: the save-file tool is not available in this build yet\n");
    return 3;
}
}  // namespace kest
