#include "runtime/render/gl/GlContext.h"

#include <SDL.h>
#include "runtime/render/gl/GlApi.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "runtime/core/Log.h"

namespace kest {

std::unique_ptr<GlContext> GlContext::Create(const GlContextOptions& o, std::string* error) {
    auto fail = [&](std::string what) {
        if (error) *error = std::move(what);
        return nullptr;
    };
    // The offscreen driver must win over an SDL_VIDEODRIVER in the environment, or a CI screenshot run
    // would try to open a display.
    if (o.offscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a previous offscreen context must not stick
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(Str("cannot start SDL video: ", SDL_GetError()));

    std::unique_ptr<GlContext> c(new GlContext);
    c->offscreen = o.offscreen;
#ifdef __EMSCRIPTEN__
    // WebGL 2: OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else if (o.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    c->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                 o.height, flags);
    if (!c->window) return fail(Str("cannot open a window: ", SDL_GetError()));
    c->context = SDL_GL_CreateContext(c->window);
    if (!c->context) return fail(Str("cannot create an OpenGL 3.3 core context: ", SDL_GetError()));
    if (SDL_GL_MakeCurrent(c->window, c->context) != 0)
        return fail(Str("cannot make the OpenGL context current: ", SDL_GetError()));
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() < 33)
        return fail(Str("OpenGL 3.3 is required; the context offers ", c->Description()));
#endif
    // Vsync where the driver offers it; the host's frame limiter covers drivers that do not.
    if (!o.offscreen && o.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    if (o.offscreen || !o.vsync) SDL_GL_SetSwapInterval(0);
    return c;
}

GlContext::~GlContext() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize GlContext::WindowSize() const {
    PixelSize s;
    SDL_GetWindowSize(window, &s.width, &s.height);
    return s;
}

PixelSize GlContext::DrawableSize() const {
    PixelSize s;
#ifdef __EMSCRIPTEN__
    // The canvas's drawing buffer itself: FollowCanvas may size it below SDL's idea (window units
    // times the full pixel ratio).
    if (emscripten_get_canvas_element_size("#canvas", &s.width, &s.height) == EMSCRIPTEN_RESULT_SUCCESS &&
        s.width > 0 && s.height > 0)
        return s;
#endif
    SDL_GL_GetDrawableSize(window, &s.width, &s.height);
    return s;
}

#ifdef __EMSCRIPTEN__
namespace {
// A phone's 3x or 4x screen would make a buffer far larger than the game's art (drawn for 1080 x
// 1920) at a large fill cost: the ratio stops at 2 and the buffer's long side at 1920 pixels.
constexpr double kMaxPixelRatio = 2.0;
constexpr double kMaxLongSide = 1920.0;
}  // namespace

void GlContext::FollowCanvas() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth < 1 || cssHeight < 1)
        return;  // hidden or not laid out yet: keep the buffer as it is
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    ratio = std::min(ratio, kMaxLongSide / std::max(cssWidth, cssHeight));
    ratio = std::max(ratio, 0.25);
    // Both sides scale by one ratio, so the buffer keeps the aspect the page gives the canvas (9:16).
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int current = 0, currentHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &current, &currentHeight);
    if (current == width && currentHeight == height) return;
    emscripten_set_canvas_element_size("#canvas", width, height);
    // SDL learns the new size in window units (CSS pixels), as from a desktop window's resize: mouse
    // positions are scaled by it, and the host maps them onto the drawable.
    const int windowWidth = std::max(1, static_cast<int>(std::lround(cssWidth)));
    const int windowHeight = std::max(1, static_cast<int>(std::lround(cssHeight)));
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != windowWidth || h != windowHeight) {
        SDL_SetWindowSize(window, windowWidth, windowHeight);
        // SDL's own resize sizes the buffer by the full pixel ratio: put the capped size back.
        emscripten_set_canvas_element_size("#canvas", width, height);
    }
}
#else
void GlContext::FollowCanvas() {}
#endif

std::string GlContext::Description() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* driver = SDL_GetCurrentVideoDriver();
    return Str(version ? version : "?", ", ", renderer ? renderer : "?", " (SDL video driver ",
               driver ? driver : "?", ")");
}

bool GlContext::HasDisplay() const {
    if (offscreen) return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return driver != "offscreen" && driver != "dummy";
}

void GlContext::SetFullscreen(bool on) {
    if (offscreen) return;
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlContext::IsFullscreen() const {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GlContext::Swap() {
    SDL_GL_SwapWindow(window);
}

}  // namespace kest
