#include "runtime/core/Log.h"

int main() {
    kest::Log::Info("kest-paint");
    return 0;
}
