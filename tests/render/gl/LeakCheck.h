// Keeps Mesa's leaks out of the leak check of the sanitizer build. Mesa leaks a few small blocks for
// the life of the process and unloads its driver module (…_dri.so) when the last context goes, so at
// exit the leak reports point into an unmapped module that no suppression can name. PinGlDriver,
// called once a GL context exists, keeps the driver loaded; the suppressions in LeakCheck.cpp then
// name it. Both are no-ops outside the sanitizer build.
#pragma once

namespace kest::test {
void PinGlDriver();
}
