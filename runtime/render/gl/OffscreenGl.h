// OffscreenGl: an offscreen GL frame for the programs that draw without a window (the screen tour,
// the GL frame benchmarks): a GL context of a given size on SDL's offscreen driver, made current, and
// the GL render backend that draws into it. The backend must be destroyed before the context: a caller
// that hands `backend` to a runtime lets the runtime go before `context`; the struct itself drops the
// backend first.
#pragma once

#include <memory>
#include <string>

#include "runtime/render/gl/GlContext.h"
#include "runtime/render/gl/GlRenderBackend.h"

namespace kest {

struct OffscreenGl {
    std::unique_ptr<GlContext> context;        // declared first, so destroyed last
    std::unique_ptr<GlRenderBackend> backend;  // null once handed on

    // Both made, or an empty frame with `error` set: "no GL context: " and SDL's or the driver's
    // words, or the shader that did not compile.
    static OffscreenGl Create(int width, int height, std::string* error);
    explicit operator bool() const { return context && backend; }
};

}  // namespace kest
