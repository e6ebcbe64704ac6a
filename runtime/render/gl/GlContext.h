// GlContext: an SDL2 window with an OpenGL 3.3 core context made current on it (libepoxy resolves the
// GL entry points). The window host, the GL tests and the frame benchmark create one; the GL render
// backend needs one current while it exists and must be destroyed before it.
//
// Offscreen contexts use SDL's offscreen video driver (EGL on Mesa, no display needed): the window is
// never shown, but its default framebuffer is drawn to and read back like a visible one. Sizes are in
// window units; DrawableSize is in pixels and differs on HiDPI screens. One context at a time: it
// initialises and quits SDL's video subsystem.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace kest {

struct GlContextOptions {
    int width = 540;
    int height = 960;
    bool offscreen = false;   // SDL's offscreen driver: no display, nothing shown
    bool fullscreen = false;  // desktop fullscreen
    bool vsync = true;
    std::string title = "Kest Paint";
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

class GlContext {
public:
    // nullptr with `error` set (SDL's or the driver's words) when no window or context can be made.
    static std::unique_ptr<GlContext> Create(const GlContextOptions& options, std::string* error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    SDL_Window* Window() const { return window; }
    PixelSize WindowSize() const;
    PixelSize DrawableSize() const;
    // In the browser, sizes the canvas's drawing buffer to its size on the page times the device pixel
    // ratio (capped: see GlContext.cpp), so a resized window or a turned phone keeps sharp pixels; the
    // host calls it before reading the sizes each frame. Natively the window system does this: no-op.
    void FollowCanvas();
    bool Offscreen() const { return offscreen; }
    // False when SDL fell back to a driver without a display (offscreen or dummy) on its own, that is
    // without being asked through --offscreen or SDL_VIDEODRIVER.
    bool HasDisplay() const;
    // The context's GL_VERSION and GL_RENDERER, and SDL's video driver.
    std::string Description() const;

    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void Swap();

private:
    GlContext() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool offscreen = false;
};

}  // namespace kest
