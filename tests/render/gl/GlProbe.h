// For tests that run the game with a real renderer: whether an offscreen OpenGL 3.3 context can be
// made on this machine. The probe's context is gone when it returns; the driver stays pinned for the
// sanitizer build's leak check (LeakCheck.h).
#pragma once

#include <optional>
#include <string>

#include "render/gl/LeakCheck.h"
#include "runtime/render/gl/GlContext.h"

namespace kest::test {

// Empty when a context can be made, else why not; use as
//     if (auto why = test::OffscreenGlMissing()) GTEST_SKIP() << *why;
inline std::optional<std::string> OffscreenGlMissing() {
    GlContextOptions probe;
    probe.offscreen = true;
    std::string error;
    const auto context = GlContext::Create(probe, &error);
    if (!context) return "No OpenGL 3.3 context can be made here: " + error;
    PinGlDriver();
    return std::nullopt;
}

}  // namespace kest::test
