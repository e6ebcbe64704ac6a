// GlyphAtlas: the UI font rasterised once (stb_truetype) into one single-channel atlas, with a block
// of opaque texels so plain-colour UI quads can share the text's texture and its draw calls; and the
// text layout that turns a label into glyph quads. Owned by the UI's geometry builder (UIGeometry.h),
// which hands the atlas to the renderer as an ordinary texture; CPU-only, so text is laid out (and
// tested) without a GPU.
//
// Layout works in a label's local units (y up); glyphs are rasterised at BakePixelHeight and scaled
// to the label's font size. Texture coordinates count v from the atlas's first row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/ui/Text.h"

namespace kest {

struct GlyphQuad {
    Vec2 min{0}, max{0};      // local units, y up
    Vec2 uvMin{0}, uvMax{0};  // uvMin at the glyph's top-left texel
};

class GlyphAtlas {
public:
    static constexpr float BakePixelHeight = 64;

    // The font the UI uses: `preferred` when given, else DejaVu Sans Bold, else DejaVu Sans, from
    // their system paths. Empty when none exists.
    static std::filesystem::path FindFont(const std::filesystem::path& preferred);

    // Reads and rasterises a TrueType file; false with `error` set when it cannot.
    bool Load(const std::filesystem::path& file, std::string* error);
    bool Loaded() const { return !glyphs.empty(); }

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<uint8_t>& Pixels() const { return pixels; }
    // The centre of the opaque block.
    Vec2 WhiteUv() const { return whiteUv; }

    // Appends the glyph quads of `text` (UTF-8; lines split at '\n' and wrapped at word gaps to the
    // rectangle's width), aligned inside `rect` at `fontSize` local units. Characters the atlas lacks
    // draw as '?'.
    void Layout(std::string_view text, float fontSize, TextAlignment alignment, const Rect& rect,
                std::vector<GlyphQuad>& out) const;
    // Appends the characters of `text` the atlas has no glyph for (each once, in order of first use),
    // so a caller can name them in a warning instead of silently drawing '?'.
    void MissingCodepoints(std::string_view text, std::vector<uint32_t>& out) const;
    // The advance width of one line of text at `fontSize`.
    float LineWidth(std::string_view line, float fontSize) const;

private:
    struct Glyph {
        uint32_t codepoint = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;                         // atlas texels
        float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0, advance = 0;  // bake pixels, y down
    };
    const Glyph* Find(uint32_t codepoint) const;

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<Glyph> glyphs;                   // sorted by codepoint
    float ascent = 0, descent = 0, lineGap = 0;  // bake pixels
    Vec2 whiteUv{0};
};

}  // namespace kest
