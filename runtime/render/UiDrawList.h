// UiDrawList: the screen-space overlay the UI hands the renderer each frame, as plain draw data:
// triangles in screen pixels (origin bottom left, y up) with texture coordinates and a colour per
// vertex, cut into batches that share one texture and one scissor rectangle. The UI layer fills it
// (nine-slicing, fills, text and canvas-group alpha already applied); a backend draws the batches in
// order over the camera passes and knows nothing of widgets.
// World-space text (a label with no canvas above it, such as a name floating over a character) rides
// along in the same list: its glyph quads are kept in the label's own units and plane (x right, y up,
// facing along its +z), with the label's world matrix and layer, and a backend draws them in every
// camera pass that sees that layer, depth-tested against the scene.
// The render system owns one list; the UI's PrepareRender rewrites it every frame (Clear keeps the
// capacity, so a steady frame allocates nothing). Textures are the UI's sprites and its font atlas,
// alive at least until the frame is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Texture.h"

namespace kest {

struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

inline Rgba8 PackColor(const Color& c) {
    return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
}

struct UiVertex {
    Vec2 position{0};  // screen pixels
    Vec2 uv{0};
    Rgba8 color;
};

// What a batch samples: a texture, plain white (no texture: flat colour), or the missing-texture
// placeholder (a sprite whose texture is gone), which a backend draws in an unmistakable colour.
enum class UiFill { Texture, White, Missing };

struct UiBatch {
    UiFill fill = UiFill::White;
    Texture* texture = nullptr;  // for UiFill::Texture
    bool clipped = false;
    PixelRect scissor;  // screen pixels, when clipped
    int first = 0;      // first vertex
    int count = 0;      // vertices (three per triangle)
};

// One world-space label: `count` vertices from `first` in UiDrawList::worldVertices, whose positions
// are in the label's local plane and go to the world through `localToWorld`.
struct WorldTextDraw {
    Mat4 localToWorld{1};
    int layer = 0;               // the label's object layer; passes whose camera skips it skip the label
    Texture* texture = nullptr;  // the font atlas
    int first = 0;
    int count = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    std::vector<UiVertex> worldVertices;
    std::vector<WorldTextDraw> worldTexts;

    void Clear() {
        vertices.clear();
        batches.clear();
        worldVertices.clear();
        worldTexts.clear();
    }
    // No screen overlay (world-space labels are drawn with the camera passes, not the overlay).
    bool Empty() const { return batches.empty(); }
    size_t TriangleCount() const { return vertices.size() / 3; }
};

}  // namespace kest
