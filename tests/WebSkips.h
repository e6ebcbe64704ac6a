// Skips for the WebAssembly build of the suite, which runs under node: one process only (no fork, so
// no death tests), no file-size limit (setrlimit does nothing there) and no capture of the standard
// streams. A test that needs one of them starts with KEST_SKIP_ON_WEB(reason); natively it is a no-op.
#pragma once

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define KEST_SKIP_ON_WEB(reason) GTEST_SKIP() << "skipped in the WebAssembly build: " << (reason)
#else
#define KEST_SKIP_ON_WEB(reason) static_cast<void>(0)
#endif

// For the bodies that use death tests, which the WebAssembly build's GoogleTest does not define.
inline constexpr const char* kNeedsSecondProcess = "needs a second process (fork)";
inline constexpr const char* kNeedsFileSizeLimit = "needs a file-size limit (setrlimit)";
inline constexpr const char* kNeedsStreamCapture = "needs the standard streams captured";
inline constexpr const char* kNeedsSpecialFiles = "its file systems have no FIFOs";
inline constexpr const char* kNeedsFileLocks = "flock does nothing there (one process per page)";
inline constexpr const char* kNeedsOtherPids = "every run there is the same process id";
