// GlRenderBackend: the OpenGL 3.3 core backend. It draws a RenderFrame exactly as the render model
// describes it (camera passes in order, overlays over their base with depth cleared; meshes with
// their materials, then the vertices of lines, trails and particles that the render system built),
// then the frame's UI draw data (UiDrawList.h: quads by texture and scissor, built by the UI layer).
// It knows no scene object, component or widget: only the frame's plain draw data.
//
// Built-in shaders, by material shader name: "Unlit" and "Particles" (colour x _MainTex), "Standard"
// (_MainTex) and "Lit" (_BaseMap) with one directional light, "PaintSurface" (_MainTexture, white when
// empty, with the paint of _DrawingTexture over it: filtered so its edges are smooth, with relief and
// gloss from its alpha, floats _Relief, _Gloss, _FaintPaint, _PaintEdge), "Backdrop" (a vertical gradient
// over the whole view, colours _Top, _Bottom and a soft _Glow in the middle, drawn after the opaque meshes at
// the far plane so it shades only what they left uncovered, in base cameras only; its mesh is not drawn).
// Unknown shaders draw unlit. Empty texture slots read white; an empty material slot, a texture without
// pixels and a sprite whose texture is gone draw magenta and are reported once.
//
// Lifetime: create it with a GL context current (GlContext) and destroy it before the context. GPU
// copies of textures and meshes are keyed by instance id and released a little after their source is
// destroyed. Textures are re-uploaded by the changed rectangle only; meshes when their revision moves.
// Draw calls are batched: UI quads per texture and clip; a pass's lines, trails and particles in one
// buffer, a draw for each run of them that samples the same texture. The frame's quality options apply: below
// a render scale of 1 the camera passes draw into a smaller framebuffer stretched over the screen before the
// UI; without smooth textures world textures are sampled nearest.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/render/RenderBackend.h"
#include "runtime/render/gl/Screenshot.h"

namespace kest {

// The one directional light of the lit shaders.
struct GlLighting {
    Vec3 direction = glm::normalize(Vec3(-0.35f, -1.0f, 0.45f));  // the way the light travels
    Vec3 color{0.65f};
    Vec3 ambient{0.45f};
};

struct GlFrameStats {
    int drawCalls = 0;
    int uiBatches = 0;
    int64_t texturePixelsUploaded = 0;
    float renderScale = 1;  // the fraction of the screen's resolution the camera passes were drawn at
};

class GlRenderBackend : public RenderBackend {
public:
    // nullptr when a built-in shader does not compile; the error (the shader's name and the driver's
    // log) is logged and written to `error`.
    static std::unique_ptr<GlRenderBackend> Create(std::string* error = nullptr);
    ~GlRenderBackend() override;

    std::string_view Name() const override { return "gl"; }
    void UploadTexture(const Texture& texture, PixelRect changed) override;
    void Draw(const RenderFrame& frame) override;
    bool DrawsUi() const override { return true; }

    // Counts of the last Draw (texture pixels include the uploads handed over before it).
    const GlFrameStats& LastFrame() const;
    // The default framebuffer's game area as drawn so far this frame (call before the buffers are
    // swapped).
    Screenshot ReadScreen(int width, int height) const;
    // Where the game's screen (the frame's size) sits in a larger drawable: a landscape window shows the
    // portrait game in a column, with bars of `bars` beside it. (0, 0): the game fills the drawable.
    void SetScreenOrigin(int x, int y, Color bars = {0.08f, 0.07f, 0.14f, 1});

    GlLighting lighting;

private:
    GlRenderBackend();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace kest
